// The searchable page of 5,000,000 entries (hard links to a few empty files, 1,000 a
// folder) opens in headless Chromium and lists every entry: the count, the first and the
// last row, a search for one name and the sort by name.
//
//   node searchable_big_test.mjs BRENFOLD_CLI [ENTRIES]
//
// Exit 0 passed, 1 failed, 77 skipped (no Chromium).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fail, findChromium, removeScratch, reportFailures, runTest, skip } from './chromium.mjs';
import { launchOrSkip, makeSearchable } from './searchable_support.mjs';

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

const PER_FOLDER = 1000;
const LINKS_PER_FILE = 60000; // ext4 holds at most 65,000 links to one file

async function main() {
  const [cli, entriesArg] = process.argv.slice(2);
  if (!cli) fail('usage: node searchable_big_test.mjs BRENFOLD_CLI [ENTRIES]');
  const entries = Number(entriesArg ?? 5_000_000);
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (./test.sh installs Debian\'s chromium package)');

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brenfold-big-'));
  try {
    const root = path.join(scratch, 'texts');
    const sources = path.join(scratch, 'sources');
    fs.mkdirSync(root);
    fs.mkdirSync(sources);
    for (let i = 0; i < entries; ++i) {
      if (i % LINKS_PER_FILE === 0) fs.writeFileSync(path.join(sources, `${i}.htm`), '');
      const folder = path.join(root, `d${Math.floor(i / PER_FOLDER)}`);
      if (i % PER_FOLDER === 0) fs.mkdirSync(folder);
      fs.linkSync(path.join(sources, `${i - (i % LINKS_PER_FILE)}.htm`), path.join(folder, `${i % PER_FOLDER}.htm`));
    }
    const out = path.join(scratch, 'out');
    fs.mkdirSync(out);
    const page = makeSearchable(cli, root, out, { ...process.env, LC_ALL: 'C.UTF-8' });

    const browser = await launchOrSkip(chromium, ['--window-size=1000,800']);
    try {
      const tab = await browser.newPage();
      await tab.goto(new URL(`file://${page}`).href, 240000);
      const shown = () => tab.evaluate(() => ({
        count: document.getElementById('count').textContent,
        rows: [...document.querySelectorAll('.row:not([hidden])')].map((row) => ({
          row: Number(row.dataset.row),
          name: row.querySelector('a').textContent,
          folder: row.querySelector('.folder').textContent,
        })),
      }));
      const first = await shown();
      check(first.count === `${entries.toLocaleString('en-US')} files`, `the count says ${JSON.stringify(first.count)}`);
      const entryName = /^\d+\.htm$/;
      check(first.rows[0]?.row === 0 && entryName.test(first.rows[0].name) && /^\/d\d+\/$/.test(first.rows[0].folder), `the first row is ${JSON.stringify(first.rows[0])}`);
      await tab.evaluate(() => {
        const list = document.getElementById('list');
        list.focus();
        list.dispatchEvent(new KeyboardEvent('keydown', { key: 'End', bubbles: true }));
      });
      const end = await shown();
      const last = end.rows.find((row) => row.row === entries - 1);
      check(last !== undefined && entryName.test(last.name) && /^\/d\d+\/$/.test(last.folder), `the last row is ${JSON.stringify(last)}`);
      await tab.evaluate(() => new Promise((resolve) => {
        const wait = () => (document.documentElement.dataset.searchable === 'ready' ? resolve() : setTimeout(wait, 50));
        wait();
      }));
      await tab.evaluate((folder) => {
        const search = document.getElementById('search');
        search.value = `${folder}/ 999.htm`;
        search.dispatchEvent(new Event('input'));
      }, last?.folder.slice(1, -1));
      const found = await shown();
      check(found.count.startsWith('1 of ') || found.count.startsWith('2 of '), `a search for one name: ${JSON.stringify(found.count)}`);
      await tab.evaluate(() => {
        const search = document.getElementById('search');
        search.value = '';
        search.dispatchEvent(new Event('input'));
        const sort = document.getElementById('sort');
        sort.value = 'name';
        sort.dispatchEvent(new Event('change'));
      });
      const byName = await shown();
      check(byName.rows[0]?.name === '0.htm' && byName.rows[1]?.name === '0.htm', `by name the first rows are ${JSON.stringify(byName.rows.slice(0, 2))}`);
      console.log(`${entries} entries, a page of ${fs.statSync(page).size} bytes`);
    } finally {
      await browser.close();
    }
  } finally {
    removeScratch(scratch, failures);
  }
  reportFailures(failures);
}

runTest(main);
