// What the searchable page's browser tests share: the page's own fold, run in Node, the
// collation tag of a locale as the browser's Intl takes it, and the steps of each test.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Browser, fail, skip } from './chromium.mjs';

// The fold as the page runs it: the build's fold tables and fold.js (BRENFOLD_FOLD_SCRIPT,
// which CTest sets).
export function foldSource() {
  const file = process.env.BRENFOLD_FOLD_SCRIPT;
  if (!file || !fs.existsSync(file)) fail(`no fold script (BRENFOLD_FOLD_SCRIPT=${file ?? ''})`);
  return fs.readFileSync(file, 'utf8');
}
export function loadFold() {
  // eslint-disable-next-line no-new-func
  return new Function(`${foldSource()}\nreturn foldText;`)();
}

// "ja_JP.EUC-JP" -> "ja-JP"; C and C.UTF-8 -> the root collation.
export function collationTag(locale) {
  const name = locale.split(/[.@]/)[0];
  return name === 'C' || name === 'POSIX' ? 'und' : name.replace('_', '-');
}

// Run in the page: the search box's text and the sort, as if chosen by hand.
export function setSearch(text) {
  const search = document.getElementById('search');
  search.value = text;
  search.dispatchEvent(new Event('input'));
}
export function setSort(value) {
  const sort = document.getElementById('sort');
  sort.value = value;
  sort.dispatchEvent(new Event('change'));
}

// Chromium started for a test, which is skipped where it cannot start.
export async function launchOrSkip(chromium, args) {
  try {
    return await Browser.launch(chromium, { args });
  } catch (error) {
    return skip(`chromium (${chromium}) cannot start: ${error.message}`);
  }
}

// brenfold-cli --searchable TEXT_FOLDER OUTPUT_FOLDER, which must succeed; the page's path.
export function makeSearchable(cli, root, out, env = process.env) {
  const run = spawnSync(cli, ['--searchable', root, out], {
    encoding: 'utf8',
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
    maxBuffer: 1 << 30,
  });
  if (run.status !== 0) fail(`brenfold-cli --searchable ${root}: exit ${run.status ?? run.signal}: ${run.stderr}`);
  return path.join(out, 'mstext.htm');
}
