// Opens a full-text page in headless Chromium (DevTools protocol, as the browser tests drive
// it) and times its search: the load event; on a freshly opened page (no shard read yet)
// each rare word from its input event to the first text match on screen and to its
// excerpt, a common word and a two-word phrase to their ranked results; each further key
// typed after the first of a word; the main thread's longest task (over 50 ms, as the browser
// counts them) in a rare or common word's search; and the JavaScript heaps of the page and its worker after
// 20 searches. Prints one
// JSON object.
//
//   node bench/full_text_page.mjs RUNS PAGE QUERIES_JSON
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { Browser, Page, findChromium } = await import(path.join(here, '..', 'tests', 'browser', 'chromium.mjs'));

const [runsText, page, queriesFile] = process.argv.slice(2);
const runs = Number(runsText);
const queries = JSON.parse(fs.readFileSync(queriesFile, 'utf8'));
const url = new URL(`file://${path.resolve(page)}`).href;

// Runs in the page: types `text` (as one input event) and answers the times from then to
// the first text match on screen, its excerpt, and the end of the full-text search.
async function timeSearch(text) {
  const root = document.documentElement;
  const search = document.getElementById('search');
  const start = performance.now();
  search.value = text;
  search.dispatchEvent(new Event('input'));
  const times = { first: null, excerpt: null, done: null };
  while (performance.now() - start < 30000) {
    const now = performance.now() - start;
    const row = document.querySelector('.row.text-match:not([hidden])');
    if (times.first === null && row !== null) times.first = now;
    if (times.excerpt === null && row !== null && row.querySelector('.preview').textContent !== '\u2026') times.excerpt = now;
    if (times.done === null && root.dataset.fullText !== 'searching') times.done = now;
    if (times.done !== null && (times.excerpt !== null || document.querySelector('.row.text-match') === null)) break;
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  times.rows = document.querySelectorAll('.row:not([hidden])').length;
  times.state = root.dataset.fullText ?? '';
  return times;
}

// The JavaScript heaps in use of the page and its workers (a collection first), in MB.
async function heapMegabytes(browser, sessionId) {
  const sessions = [sessionId];
  const stop = browser.listen('Target.attachedToTarget', sessionId, (params) => sessions.push(params.sessionId));
  await browser.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true }, sessionId);
  await new Promise((resolve) => setTimeout(resolve, 500));
  stop();
  let used = 0;
  for (const session of sessions) {
    await browser.send('HeapProfiler.collectGarbage', {}, session).catch(() => {});
    const heap = await browser.send('Runtime.getHeapUsage', {}, session);
    // Typed arrays' bytes stand outside the heap proper.
    used += heap.usedSize + (heap.embedderHeapUsedSize ?? 0) + (heap.backingStorageSize ?? 0);
  }
  return { megabytes: used / 1e6, heaps: sessions.length };
}

const browser = await Browser.launch(findChromium(), { args: ['--window-size=1200,900', '--lang=en-US'] });
const result = { longest_task_ms: [], load_ms: [], rare_first_ms: [], rare_excerpt_ms: [], common_ms: [], phrase_ms: [], keystroke_ms: [] };
try {
  // A tab of its own session, to find its worker by.
  const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
  const tab = new Page(browser, sessionId);
  await tab.send('Page.enable');
  await tab.send('Page.setLifecycleEventsEnabled', { enabled: true });
  await tab.send('Runtime.enable');
  const fresh = async () => {
    await tab.goto('about:blank');
    await tab.goto(url);
    await tab.evaluate(() => new Promise((resolve) => {
      const wait = () => (document.documentElement.dataset.searchable === 'ready' ? resolve() : setTimeout(wait, 5));
      wait();
    }));
    // The main thread's long tasks from here on: what would hold up a key typed.
    await tab.evaluate(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((task) => task.duration)))
        .observe({ type: 'longtask' });
    });
  };
  for (let run = 0; run < runs; ++run) {
    await fresh();
    result.load_ms.push(await tab.evaluate(() => {
      const [entry] = performance.getEntriesByType('navigation');
      return entry.loadEventEnd - entry.startTime;
    }));
    result.documents = await tab.evaluate(() => Number(document.getElementById('full-text').textContent.trim().split('\n')[0].split('\t')[3]));
  }
  for (const word of queries.rare) {
    await fresh();
    const times = await tab.evaluate(timeSearch, word);
    result.rare_first_ms.push(times.first ?? NaN);
    result.longest_task_ms.push(await tab.evaluate(() => Math.max(0, ...window.longTasks)));
    result.rare_excerpt_ms.push(times.excerpt ?? NaN);
  }
  for (let run = 0; run < runs; ++run) {
    await fresh();
    result.common_ms.push((await tab.evaluate(timeSearch, queries.common)).done);
    result.longest_task_ms.push(await tab.evaluate(() => Math.max(0, ...window.longTasks)));
    await fresh();
    result.phrase_ms.push((await tab.evaluate(timeSearch, `"${queries.phrase}"`)).done);
    // A word typed a key at a time: every key after the first.
    await fresh();
    const word = queries.phrase.split(' ')[1];
    for (let end = 1; end <= word.length; ++end) {
      const times = await tab.evaluate(timeSearch, word.slice(0, end));
      if (end > 1) result.keystroke_ms.push(times.done);
    }
  }
  // Twenty searches on one page, then its memory.
  await fresh();
  const twenty = [...queries.rare, queries.common, `"${queries.phrase}"`, ...queries.phrase.split(' ')];
  for (let i = 0; twenty.length < 20; ++i) twenty.push(`${queries.common.slice(0, 2 + (i % 4))}`);
  for (const text of twenty) await tab.evaluate(timeSearch, text);
  const memory = await heapMegabytes(browser, sessionId);
  result.memory_mb = memory.megabytes;
  result.heaps = memory.heaps;
} finally {
  await browser.close();
}
console.log(JSON.stringify(result));
