// The searchable page checked by axe-core with the WCAG 2.2 A and AA rules, in the light
// and the dark colour scheme, as it opens, with a search that marks words, a row chosen
// and a folder filter, and with a full-text index: a text match's excerpt, the index
// missing and a changed page's offer to reload: no violation. axe-core comes from Debian's node-axe-core where it
// is installed, else from the npm registry into the tests' cache
// ($XDG_CACHE_HOME/brenfold/npm); it is used by this test alone.
//
//   node searchable_axe_test.mjs BRENFOLD_CLI
//
// Exit 0 passed, 1 failed, 77 skipped (no Chromium, or no axe-core to be had).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fail, findChromium, removeScratch, reportFailures, runTest, skip } from './chromium.mjs';
import { makeFullTextPage, searchFullText } from './full_text_support.mjs';
import { launchOrSkip, makeSearchable } from './searchable_support.mjs';

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

function axeSource() {
  const debian = '/usr/share/nodejs/axe-core/axe.min.js';
  if (fs.existsSync(debian)) return fs.readFileSync(debian, 'utf8');
  const cache = path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache'), 'brenfold', 'npm');
  const file = path.join(cache, 'node_modules', 'axe-core', 'axe.min.js');
  if (!fs.existsSync(file)) {
    fs.mkdirSync(cache, { recursive: true });
    const npm = spawnSync('npm', ['install', '--prefix', cache, '--no-save', '--no-audit', '--no-fund', 'axe-core@4'], { encoding: 'utf8' });
    if (npm.error || npm.status !== 0) skip(`axe-core could not be installed from npm: ${npm.error?.message ?? npm.stderr.trim().split('\n').pop()}`);
  }
  return fs.readFileSync(file, 'utf8');
}

async function main() {
  const [cli] = process.argv.slice(2);
  if (!cli) fail('usage: node searchable_axe_test.mjs BRENFOLD_CLI');
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (./test.sh installs Debian\'s chromium package)');
  const axe = axeSource();

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brenfold-axe-'));
  try {
    const root = path.join(scratch, 'Notes');
    fs.mkdirSync(path.join(root, 'sub'), { recursive: true });
    fs.writeFileSync(path.join(root, 'report 2.txt'), 'The first line\r\nthe second\r\n');
    fs.writeFileSync(path.join(root, 'report 10.htm'), '');
    fs.writeFileSync(path.join(root, 'sub', 'a long name of a report that goes on and on, final.txt'), 'report\r\n');
    fs.writeFileSync(path.join(root, 'sub', 'café.txt'), 'crème\r\n');
    const env = { ...process.env, LC_ALL: 'C.UTF-8' };
    const url = new URL(`file://${makeSearchable(cli, root, root, env)}`).href;
    // Full-text pages: one whole, one without its index, one whose index changed.
    fs.writeFileSync(path.join(root, 'sub', 'minutes.txt'), 'one\ntwo\nthree\nfour\nthe budget moved to friday\n');
    const fullText = {};
    for (const kind of ['whole', 'missing', 'changed']) {
      const out = path.join(scratch, kind);
      fs.mkdirSync(out);
      fullText[kind] = new URL(`file://${makeFullTextPage(cli, root, out, {}, env)}`).href;
      const shards = path.join(out, 'mstext.files');
      if (kind === 'missing') fs.rmSync(shards, { recursive: true });
      if (kind === 'changed') for (const name of fs.readdirSync(shards)) fs.writeFileSync(path.join(shards, name), 'brenfoldFullText("AAAA");\n');
    }

    const browser = await launchOrSkip(chromium, ['--window-size=1000,800']);
    try {
      const tab = await browser.newPage();
      const views = {
        'as it opens': async () => {},
        'a search with marks and a row chosen': async () => {
          await tab.evaluate(() => {
            const search = document.getElementById('search');
            search.value = 'report';
            search.dispatchEvent(new Event('input'));
            search.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
          });
        },
        'a cell of the chosen row': async () => {
          await tab.evaluate(() => {
            const list = document.getElementById('list');
            list.focus();
            for (const key of ['ArrowDown', 'ArrowRight', 'ArrowRight']) list.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
          });
        },
        'a folder filter': async () => {
          await tab.evaluate(() => document.querySelector('.row:not([hidden]) .folder').click());
        },
      };
      const textViews = {
        'a text match with its excerpt': ['whole', 'budget friday'],
        'the full text missing': ['missing', 'budget'],
        'a changed index and its offer to reload': ['changed', 'budget'],
      };
      for (const [name, [kind, query]] of Object.entries(textViews)) {
        views[name] = {
          url: fullText[kind],
          set: async () => {
            const found = await tab.evaluate(searchFullText, query);
            check(kind === 'whole' ? found.rows.some((row) => row.byText) : found.status !== '', `${name}: not shown (${JSON.stringify(found)})`);
          },
        };
      }
      for (const scheme of ['light', 'dark']) {
        await tab.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-color-scheme', value: scheme }] });
        for (const [name, view] of Object.entries(views)) {
          await tab.goto('about:blank');
          await tab.goto(view.url ?? url);
          await (view.set ?? view)();
          await tab.send('Runtime.evaluate', { expression: axe });
          const violations = await tab.evaluate(async () => {
            const result = await window.axe.run(document, {
              runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
            });
            return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')})`);
          });
          check(violations.length === 0, `${scheme}, ${name}: ${violations.join('; ')}`);
        }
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
