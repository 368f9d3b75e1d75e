// The searchable page when the browser cannot hold one of its data blocks (a block's text
// past the longest string it makes): the page still opens, lists that block's entries as
// too big to show and counts them, and the other entries show, search and sort as
// always. The failure is the browser's own, made in the test: a script run in the tab
// before the page's own (DevTools, so the page's CSP is untouched and the page itself
// holds nothing for it) has reading one block's text throw as a string too long does.
//
//   node searchable_lost_block_test.mjs BRENFOLD_CLI
//
// Exit 0 passed, 1 failed, 77 skipped (no Chromium).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fail, findChromium, removeScratch, reportFailures, runTest, skip } from './chromium.mjs';
import { launchOrSkip, makeSearchable, setSearch, setSort } from './searchable_support.mjs';

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

const PER_BLOCK = 8192; // entries a data block holds (searchable_page.h)
const ENTRIES = PER_BLOCK + 300;
const LOST_TEXT = 'This entry is too big for this browser to show';

// Run in the tab before the page: reading the text of the data block numbered `block`
// throws as V8 does for a string past its longest; the page's errors are kept. (Chromium's
// script elements have a textContent of their own beside Node's.)
function failBlock(block) {
  for (const prototype of [Node.prototype, HTMLScriptElement.prototype]) {
    const textContent = Object.getOwnPropertyDescriptor(prototype, 'textContent');
    if (textContent === undefined) continue;
    Object.defineProperty(prototype, 'textContent', {
      ...textContent,
      get() {
        if (this === document.getElementsByClassName('entries')[block]) throw new RangeError('Invalid string length');
        return textContent.get.call(this);
      },
    });
  }
  window.pageErrors = [];
  window.addEventListener('error', (event) => window.pageErrors.push(String(event.message)));
}

// Run in the page: every row from the top, scrolled through, and the count.
function readRows() {
  const list = document.getElementById('list');
  const rows = new Map();
  list.scrollTop = 0;
  for (;;) {
    list.dispatchEvent(new Event('scroll'));
    for (const row of document.querySelectorAll('.row:not([hidden])')) {
      const link = row.querySelector('a');
      rows.set(Number(row.dataset.row), {
        name: link.textContent,
        linked: link.hasAttribute('href'),
        size: row.querySelector('.size').textContent,
        date: row.querySelector('.date').textContent,
      });
    }
    const before = list.scrollTop;
    list.scrollTop += Math.max(1, list.clientHeight - 60);
    if (list.scrollTop === before) break;
  }
  return {
    rows: [...rows.keys()].sort((a, b) => a - b).map((key) => rows.get(key)),
    count: document.getElementById('count').textContent,
    errors: window.pageErrors ?? [],
  };
}

async function main() {
  const [cli] = process.argv.slice(2);
  if (!cli) fail('usage: node searchable_lost_block_test.mjs BRENFOLD_CLI');
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (./test.sh installs Debian\'s chromium package)');

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brenfold-lost-'));
  try {
    const root = path.join(scratch, 'texts');
    fs.mkdirSync(root);
    for (let i = 0; i < ENTRIES; ++i) fs.writeFileSync(path.join(root, `n${String(i).padStart(5, '0')}.htm`), 'x'.repeat(i % 7));
    const page = makeSearchable(cli, root, scratch, { ...process.env, LC_ALL: 'C.UTF-8' });
    const url = new URL(`file://${page}`).href;

    const browser = await launchOrSkip(chromium, ['--window-size=1000,800', '--lang=en-US']);
    try {
      const tab = await browser.newPage();
      await tab.send('Page.bringToFront');
      const open = async () => {
        await tab.goto('about:blank');
        await tab.goto(url);
        await tab.evaluate(() => new Promise((resolve) => {
          const wait = () => (document.documentElement.dataset.searchable === 'ready' ? resolve() : setTimeout(wait, 10));
          wait();
        }));
      };
      await open();
      const whole = await tab.evaluate(readRows);
      if (!check(whole.rows.length === ENTRIES && whole.rows.every((row) => row.linked), `the whole page lists ${whole.rows.length} rows (${whole.count})`)) return;
      const files = (n) => `${n.toLocaleString('en-US')} files`;

      // The first block, full, and the last, which holds the rest.
      for (const { block, lost } of [{ block: 0, lost: PER_BLOCK }, { block: 1, lost: ENTRIES - PER_BLOCK }]) {
        const what = `block ${block} lost`;
        const { identifier } = await tab.send('Page.addScriptToEvaluateOnNewDocument', { source: `(${failBlock})(${block});` });
        await open();
        const shown = await tab.evaluate(readRows);
        const tooBig = `${lost.toLocaleString('en-US')} entries are too big for this browser to show`;
        check(shown.count === `${files(ENTRIES)}; ${tooBig}`, `${what}: the count says ${JSON.stringify(shown.count)}`);
        check(shown.errors.length === 0, `${what}: the page threw ${JSON.stringify(shown.errors)}`);
        check(shown.rows.length === ENTRIES, `${what}: ${shown.rows.length} rows`);
        const first = block * PER_BLOCK;
        const wrong = shown.rows.findIndex((row, i) => (i >= first && i < first + lost
          ? row.name !== LOST_TEXT || row.linked || row.size !== 'size unknown' || row.date !== 'date unknown'
          : row.name !== whole.rows[i].name || !row.linked || row.size !== whole.rows[i].size));
        check(wrong < 0, `${what}: row ${wrong} shows ${JSON.stringify(shown.rows[wrong])}`);

        // A name of a block that is held is found; one of the lost block is not.
        const kept = whole.rows[block === 0 ? PER_BLOCK : 0].name;
        const gone = whole.rows[first].name;
        await tab.evaluate(setSearch, kept);
        const found = await tab.evaluate(readRows);
        check(found.rows.length === 1 && found.rows[0].name === kept && found.count === `1 of ${files(ENTRIES)}; ${tooBig}`,
          `${what}: a search for ${kept}: ${JSON.stringify(found.count)} ${JSON.stringify(found.rows)}`);
        await tab.evaluate(setSearch, gone);
        const missing = await tab.evaluate(readRows);
        check(missing.rows.length === 0 && missing.count === `No file matches (of ${files(ENTRIES)}); ${tooBig}`,
          `${what}: a search for ${gone}: ${JSON.stringify(missing.count)}`);

        // By size, the entries whose size is unknown go last.
        await tab.evaluate(setSearch, '');
        await tab.evaluate(setSort, 'size-down');
        const bySize = (await tab.evaluate(readRows)).rows;
        const lostAt = bySize.map((row) => row.name === LOST_TEXT);
        check(lostAt.indexOf(true) === ENTRIES - lost && lostAt.lastIndexOf(false) === ENTRIES - lost - 1,
          `${what}: by size the lost entries are not last (the first at ${lostAt.indexOf(true)})`);
        await tab.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
        await tab.evaluate(setSort, 'found');
      }
    } finally {
      await browser.close();
    }
  } finally {
    removeScratch(scratch, failures);
  }
  reportFailures(failures);
}

runTest(main);
