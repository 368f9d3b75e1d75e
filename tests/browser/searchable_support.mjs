// What the searchable page's browser tests share: the page's own fold, run in Node, and
// the collation tag of a locale as the browser's Intl takes it.
import fs from 'node:fs';
import { fail } from './chromium.mjs';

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
