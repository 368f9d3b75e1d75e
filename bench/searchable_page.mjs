// Opens index pages in headless Chromium (DevTools protocol, as the browser tests drive
// it) and measures them: the load event of each page, and on the searchable page the time
// from a key typed right after the load (before the entries are all ready for the search)
// to the frame that shows its first matching rows, the time until its search has every
// entry ready, for each key typed into the search box then the time from the key's input
// event to the next frame, and for each sort the time from its choice to the frame that
// shows it (each sort the first of its kind on a freshly opened page). Prints one JSON
// object.
//
//   node bench/searchable_page.mjs RUNS NAME=PAGE...
//
// The page named "searchable" gets the search measurements.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { Browser, findChromium } = await import(path.join(here, '..', 'tests', 'browser', 'chromium.mjs'));

const [runsText, ...named] = process.argv.slice(2);
const runs = Number(runsText);
const pages = named.map((pair) => {
  const at = pair.indexOf('=');
  return { name: pair.slice(0, at), file: pair.slice(at + 1) };
});

// Words of the benchmark tree's names, folders and previews, typed a key at a time:
// a common one, one whose accent the search ignores, a folder's, and one found nowhere.
const QUERIES = ['summary', 'naive', 'ubersicht', 'zqxv', 'page index'];
const SORTS = ['name', 'size', 'size-down', 'date-down', 'date'];

// Runs in the page: a promise of the time from the next `type` event to the frame after
// the page's own listener, with the first row then shown. The first listener to hear the
// event notes its time; the page's own listener renders; the frame after it is the one
// that shows the rows.
function armTimer(type) {
  window.benchTimer = new Promise((resolve) => {
    document.addEventListener(type, (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => setTimeout(() => resolve({
        ms: performance.now() - start,
        first: document.querySelector('.row:not([hidden]) .name')?.textContent ?? null,
        count: document.getElementById('count').textContent,
      }), 0));
    }, { capture: true, once: true });
  });
}

const chromium = findChromium();
if (!chromium) throw new Error('no chromium on PATH');
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? null : sorted[Math.floor((sorted.length - 1) / 2)];
};

const results = {};
const browser = await Browser.launch(chromium, { args: ['--window-size=1280,900'] });
try {
  for (const { name, file } of pages) {
    const loads = [];
    let ready = [];
    const keys = [];
    const firstKeys = [];
    const sorts = [];
    for (let run = 0; run < runs; ++run) {
      const tab = await browser.newPage();
      await tab.send('Page.bringToFront');
      const url = new URL(`file://${path.resolve(file)}`).href;
      const loaded = tab.waitFor('Page.loadEventFired', () => true, 3600000);
      await tab.send('Page.navigate', { url });
      await loaded;
      const load = await tab.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventStart);
      loads.push(load);
      if (name === 'searchable') {
        // A key right after the load, while the entries are still being made searchable.
        await tab.evaluate(() => document.getElementById('search').focus());
        await tab.evaluate(armTimer, 'input');
        await tab.send('Input.insertText', { text: 's' });
        firstKeys.push(await tab.evaluate(() => window.benchTimer));
        await tab.evaluate(() => {
          const search = document.getElementById('search');
          search.value = '';
          search.dispatchEvent(new Event('input'));
        });
        ready.push(await tab.evaluate(() => new Promise((resolve) => {
          const wait = () => {
            if (document.documentElement.dataset.searchable === 'ready') resolve(performance.now());
            else setTimeout(wait, 5);
          };
          wait();
        })));
        for (const query of QUERIES) {
          await tab.evaluate(() => {
            const search = document.getElementById('search');
            search.value = '';
            search.dispatchEvent(new Event('input'));
            search.focus();
          });
          for (const key of query) {
            await tab.evaluate(armTimer, 'input');
            await tab.send('Input.insertText', { text: key });
            keys.push({ query, key, ...(await tab.evaluate(() => window.benchTimer)) });
          }
        }
      }
      if (name === 'searchable') {
        await tab.evaluate(() => {
          const search = document.getElementById('search');
          search.value = '';
          search.dispatchEvent(new Event('input'));
        });
        for (const sort of SORTS) {
          await tab.evaluate(armTimer, 'change');
          await tab.evaluate((value) => {
            const box = document.getElementById('sort');
            box.value = value;
            box.dispatchEvent(new Event('change'));
          }, sort);
          sorts.push({ sort, ...(await tab.evaluate(() => window.benchTimer)) });
        }
      }
      await tab.send('Page.close').catch(() => {});
    }
    results[name] = {
      bytes: fs.statSync(file).size,
      loads,
      load_median_ms: median(loads),
      ...(name === 'searchable'
        ? {
            search_ready_median_ms: median(ready),
            key_median_ms: median(keys.map((k) => k.ms)),
            key_max_ms: Math.max(...keys.map((k) => k.ms)),
            first_key_median_ms: median(firstKeys.map((k) => k.ms)),
            first_key_max_ms: Math.max(...firstKeys.map((k) => k.ms)),
            sort_ms: Object.fromEntries(SORTS.map((sort) => [sort, Math.max(...sorts.filter((s) => s.sort === sort).map((s) => s.ms))])),
            keys,
            first_keys: firstKeys,
          }
        : {}),
    };
  }
} finally {
  await browser.close();
}
console.log(JSON.stringify(results));
