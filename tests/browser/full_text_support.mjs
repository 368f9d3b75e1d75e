// What the full-text page's browser tests and benchmark share: a full-text page of a tree,
// made by the test-only writer (full_text_fixture.py), and, in the page, a search typed
// and its results once the page has found them all.
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { fail, skip } from './chromium.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));

// OUT/mstext.htm with its index OUT/mstext.files/ of the tree ROOT; `layout` sizes the
// shards (shardBytes, excerptsPerShard, lengthsPerShard, excerptBytes), or with `writer:
// 'brenfold-cli'` the page and index are brenfold-cli --full-text's own. The page's path.
export function makeFullTextPage(cli, root, out, layout = {}, env = process.env) {
  if (layout.writer === 'brenfold-cli') {
    const run = spawnSync(cli, ['--full-text', root, out], { encoding: 'utf8', env, stdio: ['ignore', 'ignore', 'pipe'] });
    if (run.status !== 0) fail(`brenfold-cli --full-text ${root}: exit ${run.status ?? run.signal}: ${run.stderr}`);
    return path.join(out, 'mstext.htm');
  }
  const options = [];
  for (const [key, value] of Object.entries(layout)) {
    options.push(`--${key.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`)}`, String(value));
  }
  const run = spawnSync('python3', [path.join(HERE, 'full_text_fixture.py'), cli, root, out, ...options], {
    encoding: 'utf8',
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
    maxBuffer: 1 << 30,
  });
  if (run.error?.code === 'ENOENT') skip('no python3 on PATH');
  if (run.status !== 0) fail(`full_text_fixture.py ${root}: exit ${run.status ?? run.signal}: ${run.stderr}`);
  return path.join(out, 'mstext.htm');
}

// Run in the page: types `text` into the search box and waits until the name search and
// the full-text search are done and every text match on screen shows its excerpt; answers
// the rows on screen, the count and what the page says of its index.
export async function searchFullText(text) {
  const search = document.getElementById('search');
  search.value = text;
  search.dispatchEvent(new Event('input'));
  const root = document.documentElement;
  const rowsShown = () => [...document.querySelectorAll('.row:not([hidden])')];
  const settled = () => root.dataset.searchable === 'ready' &&
    root.dataset.fullText !== 'searching' &&
    !document.getElementById('count').textContent.includes('searching') &&
    rowsShown().every((row) => !row.classList.contains('text-match') || row.querySelector('.preview').textContent !== '\u2026');
  const deadline = performance.now() + 20000;
  while (!settled() && performance.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 10));
  const status = document.getElementById('full-text-status');
  return {
    settled: settled(),
    count: document.getElementById('count').textContent,
    status: status === null || status.hidden ? '' : status.textContent,
    reload: status?.querySelector('button')?.textContent ?? null,
    rows: rowsShown().map((row) => ({
      name: row.querySelector('a').textContent,
      href: row.querySelector('a').href,
      folder: row.querySelector('.folder').textContent,
      bytes: row.querySelector('.size').dataset.bytes,
      byText: row.classList.contains('text-match'),
      preview: row.querySelector('.preview').textContent,
      marks: [...row.querySelectorAll('.preview mark')].map((mark) => mark.textContent),
      elements: [...row.querySelectorAll('.preview *')].map((element) => element.localName).filter((name) => name !== 'span' && name !== 'mark'),
    })),
  };
}
