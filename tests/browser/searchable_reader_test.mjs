// The searchable page as a reader lives in it, on small trees made for each fault: the
// page's fold and words against the tables of cases (tests/support/fold_cases.tsv and
// word_cases.tsv, which the core is held to as well) and searches typed as names and
// previews show; the order of names in the core's collation with numbers as numbers, as
// Intl.Collator orders them; sizes past 2 GiB sorted by their real size; sizes and dates
// shown and sorted; a page of huge previews that opens with every row; the search and the
// sort kept in the address through a reload and Back; and the active row never one
// scrolled away and reused.
//
//   node searchable_reader_test.mjs BRENFOLD_CLI
//
// Exit 0 passed, 1 failed, 77 skipped (no Chromium).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { fail, findChromium, removeScratch, reportFailures, runTest, skip } from './chromium.mjs';
import { LOCALES, localeEnvironment } from './classic_page_test.mjs';
import { collationTag, foldSource, launchOrSkip, makeSearchable, setSearch, setSort } from './searchable_support.mjs';

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

const SUPPORT = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'support');
const unescape = (text) => text.replace(/\\u\{([0-9A-Fa-f]+)\}/g, (_, hex) => String.fromCodePoint(parseInt(hex, 16)));
function caseRows(file) {
  return fs.readFileSync(path.join(SUPPORT, file), 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => line.split('\t').map(unescape));
}
const foldCases = () => caseRows('fold_cases.tsv').map(([text, folded, why]) => ({ text, folded, why }));
const wordCases = () => caseRows('word_cases.tsv').map(([text, words, why]) => ({ text, words, why }));

// Runs in the page: the rows from the top, scrolled through.
function readRows() {
  const list = document.getElementById('list');
  const rows = new Map();
  list.scrollTop = 0;
  for (;;) {
    list.dispatchEvent(new Event('scroll'));
    for (const row of document.querySelectorAll('.row:not([hidden])')) {
      rows.set(Number(row.dataset.row), {
        name: row.querySelector('a').textContent,
        href: row.querySelector('a').href,
        bytes: row.querySelector('.size').dataset.bytes,
        sizeText: row.querySelector('.size').textContent,
        sizeTitle: row.querySelector('.size').title,
        date: row.querySelector('.date').getAttribute('datetime'),
        dateText: row.querySelector('.date').textContent,
        preview: [...row.querySelectorAll('.preview span')].map((span) => span.textContent),
      });
    }
    const before = list.scrollTop;
    list.scrollTop += Math.max(1, list.clientHeight - 60);
    if (list.scrollTop === before) break;
  }
  return {
    rows: [...rows.keys()].sort((a, b) => a - b).map((key) => rows.get(key)),
    count: document.getElementById('count').textContent,
  };
}

const GiB = 1024 ** 3;

async function main() {
  const [cli] = process.argv.slice(2);
  if (!cli) fail('usage: node searchable_reader_test.mjs BRENFOLD_CLI');
  const fold = foldSource();
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (./test.sh installs Debian\'s chromium package)');

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brenfold-reader-'));
  try {
    const localeCase = LOCALES.ja_utf8;
    const env = localeEnvironment(localeCase, scratch);
    const make = (root) => makeSearchable(cli, root, root, env);
    const tree = (name, files) => {
      const root = path.join(scratch, name);
      for (const [file, content] of Object.entries(files)) {
        fs.mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
        fs.writeFileSync(path.join(root, file), content);
      }
      return root;
    };

    const browser = await launchOrSkip(chromium, ['--window-size=1000,800', '--lang=en-US']);
    try {
      const tab = await browser.newPage();
      await tab.send('Page.bringToFront');
      const open = async (page, hash = '') => {
        // From another document, so that the page loads anew whatever its address's hash.
        await tab.goto('about:blank');
        await tab.goto(`${new URL(`file://${page}`).href}${hash}`);
        await tab.evaluate(() => new Promise((resolve) => {
          const wait = () => (document.documentElement.dataset.searchable === 'ready' ? resolve() : setTimeout(wait, 10));
          wait();
        }));
      };
      const names = async () => (await tab.evaluate(readRows)).rows.map((row) => row.name);

      // The fold, run by the browser itself, against the table of cases.
      await tab.goto('about:blank');
      const folded = await tab.evaluate(({ source, cases }) => {
        const foldText = new Function(`${source}\nreturn foldText;`)();
        return cases.map(({ text }) => foldText(text));
      }, { source: fold, cases: foldCases() });
      foldCases().forEach(({ text, folded: want, why }, i) => {
        check(folded[i] === want, `the page folds ${JSON.stringify(text)} to ${JSON.stringify(folded[i])}, not ${JSON.stringify(want)} (${why})`);
      });
      // The words of the full text, likewise.
      const words = await tab.evaluate(({ source, cases }) => {
        const textWords = new Function(`${source}\nreturn textWords;`)();
        return cases.map(({ text }) => textWords(text).join(' '));
      }, { source: fold, cases: wordCases() });
      check(words.length > 20, `only ${words.length} cases of words`);
      wordCases().forEach(({ text, words: want, why }, i) => {
        check(words[i] === want, `the page splits ${JSON.stringify(text)} into ${JSON.stringify(words[i])}, not ${JSON.stringify(want)} (${why})`);
      });
      // The same words with where each stands in the text (for marking): that piece of the
      // text alone is that word.
      const spans = await tab.evaluate(({ source, cases }) => {
        const { textWords, textWordSpans } = new Function(`${source}\nreturn { textWords, textWordSpans };`)();
        return cases.map(({ text }) => textWordSpans(text).map(({ word, start, end }) => ({ word, piece: textWords(text.slice(start, end)) })));
      }, { source: fold, cases: wordCases() });
      wordCases().forEach(({ text, words: want, why }, i) => {
        const got = spans[i].map(({ word }) => word).join(' ');
        check(got === want, `the page's spans of ${JSON.stringify(text)} are of ${JSON.stringify(got)}, not ${JSON.stringify(want)} (${why})`);
        const wrong = spans[i].find(({ word, piece }) => piece.length !== 1 || piece[0] !== word);
        check(wrong === undefined, `in ${JSON.stringify(text)} the span of ${JSON.stringify(wrong?.word)} holds ${JSON.stringify(wrong?.piece)} (${why})`);
      });

      // Searches typed as the page shows names and previews.
      const searchRoot = tree('search', {
        'ΟΔΟΣ.txt': 'road\r\n',
        'Straße.htm': '',
        'ﬁle ﬂow.htm': '',
        'Łódź Øre Æble đak.htm': '',
        'Ｆｕｌｌ.htm': '',
        'nul.txt': Buffer.from('a\0b\0c\r\n'),
        'がくせい.htm': '',
        'かくせい.htm': '',
      });
      await open(make(searchRoot));
      for (const [query, want] of [
        ['ΟΔΟΣ', ['ΟΔΟΣ.txt']], ['οδος', ['ΟΔΟΣ.txt']], ['οδοσ', ['ΟΔΟΣ.txt']],
        ['strasse', ['Straße.htm']], ['STRASSE', ['Straße.htm']], ['file flow', ['ﬁle ﬂow.htm']],
        ['lodz ore aeble dak', ['Łódź Øre Æble đak.htm']], ['full', ['Ｆｕｌｌ.htm']],
        ['abc', ['nul.txt']], ['が', ['がくせい.htm']], ['かく', ['かくせい.htm']],
      ]) {
        await tab.evaluate(setSearch, query);
        const found = await names();
        check(JSON.stringify(found) === JSON.stringify(want), `search ${JSON.stringify(query)} finds ${JSON.stringify(found)}, not ${JSON.stringify(want)}`);
      }
      const nulRow = (await tab.evaluate(setSearch, 'abc'), await tab.evaluate(readRows)).rows[0];
      check(JSON.stringify(nulRow?.preview) === '["abc"]', `the NUL preview shows ${JSON.stringify(nulRow?.preview)}`);
      await tab.evaluate(setSearch, 'zzz');
      check((await tab.evaluate(readRows)).count.startsWith('No file matches'), 'a search that finds nothing does not say so');

      // Names in the core's collation with numbers as numbers, equal names in found order;
      // the folder order compares digits one at a time.
      const nameRoot = tree('names', {
        'アメ.txt': 'a\r\n', 'いか.txt': 'b\r\n', 'うみ.txt': 'c\r\n',
        'Kapitel 10.htm': '', 'Kapitel 2.htm': '', 'kapitel 1.htm': '', 'Kapitel 1.htm': '',
        'sub/Kapitel 2.htm': '', 'a100b.htm': '', 'a20b.htm': '',
      });
      await open(make(nameRoot));
      const folderOrder = await names();
      check(folderOrder.indexOf('Kapitel 10.htm') < folderOrder.lastIndexOf('Kapitel 2.htm'), `folder order: ${JSON.stringify(folderOrder)}`);
      check(folderOrder.slice(-3).join() === 'アメ.txt,いか.txt,うみ.txt', `folder order of the kana: ${JSON.stringify(folderOrder)}`);
      await tab.evaluate(setSort, 'name');
      const byName = await names();
      const collator = new Intl.Collator(collationTag(localeCase.locale), { numeric: true, sensitivity: 'accent' });
      const expected = [...folderOrder].sort(collator.compare); // stable: found order within ties
      check(JSON.stringify(byName) === JSON.stringify(expected), `sort by name: ${JSON.stringify(byName)}, not ${JSON.stringify(expected)}`);
      check(byName.indexOf('Kapitel 2.htm') < byName.indexOf('Kapitel 10.htm') && byName.indexOf('アメ.txt') < byName.indexOf('いか.txt') === (collator.compare('アメ', 'いか') < 0), `sort by name: ${JSON.stringify(byName)}`);

      // The title names the text folder. A row's folder narrows the list to it and the
      // folders in it, as a filter with its count that a click takes away; a word that
      // begins with "/" narrows to the folders whose path begins so.
      check(await tab.evaluate(() => document.title) === 'names \u2014 TEXT File Index', `the title is ${JSON.stringify(await tab.evaluate(() => document.title))}`);
      await tab.evaluate(setSort, 'found');
      await tab.evaluate(() => [...document.querySelectorAll('.row:not([hidden]) .folder')].find((b) => b.textContent === '/sub/').click());
      const narrowed = await tab.evaluate(() => ({
        rows: [...document.querySelectorAll('.row:not([hidden]) a')].map((a) => a.textContent),
        filter: document.getElementById('filter').checkVisibility() ? document.getElementById('filter').textContent : null,
        hash: location.hash,
      }));
      check(narrowed.rows.join() === 'Kapitel 2.htm' && narrowed.filter === '/sub/ (1) \u2715' && narrowed.hash === '#in=%2Fsub%2F', `the folder /sub/ chosen: ${JSON.stringify(narrowed)}`);
      await tab.evaluate(() => document.getElementById('filter').click());
      check((await names()).length === folderOrder.length && !(await tab.evaluate(() => document.getElementById('filter').checkVisibility())), 'the folder filter does not go');
      for (const [query, want] of [['/sub', 'Kapitel 2.htm'], ['/SUB/ kapitel', 'Kapitel 2.htm'], ['/s', 'Kapitel 2.htm'], ['/x', '']]) {
        await tab.evaluate(setSearch, query);
        check((await names()).join() === want, `search ${JSON.stringify(query)} finds ${JSON.stringify(await names())}`);
      }

      // The words found are marked in names, folders and previews, as text.
      await tab.evaluate(setSearch, 'pitel');
      const marks = await tab.evaluate(() => [...document.querySelectorAll('.row:not([hidden]) mark')].map((m) => m.textContent));
      check(marks.length === 5 && marks.every((m) => m === 'pitel'), `marks of "pitel": ${JSON.stringify(marks)}`);
      await open(path.join(searchRoot, 'mstext.htm'), '#q=%CE%BF%CE%B4%CE%BF%CF%82%20road');
      const greek = await tab.evaluate(() => [...document.querySelectorAll('.row:not([hidden]) mark')].map((m) => `${m.parentElement.className || m.parentElement.parentElement.className}:${m.textContent}`));
      check(JSON.stringify(greek) === JSON.stringify(['start:ΟΔΟΣ', 'preview:road']), `marks of "οδος road": ${JSON.stringify(greek)}`);

      // A long name on a narrow screen keeps its end in view; the whole name on hover.
      const longName = 'a long name of a report that goes on and on and on, final version.txt';
      const longRoot = tree('long', { [longName]: 'x\r\n' });
      await tab.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 640, deviceScaleFactor: 1, mobile: false });
      await open(make(longRoot));
      const cut = await tab.evaluate(() => {
        const link = document.querySelector('.row:not([hidden]) a');
        const start = link.querySelector('.start');
        const end = link.querySelector('.end');
        const box = end.getBoundingClientRect();
        return { title: link.title, text: link.textContent, end: end.textContent, cut: start.scrollWidth > start.clientWidth, inView: box.right <= window.innerWidth && box.width > 0 };
      });
      await tab.send('Emulation.clearDeviceMetricsOverride');
      check(cut.title === longName && cut.text === longName && cut.end.endsWith('version.txt') && cut.cut && cut.inView, `a long name on a narrow screen: ${JSON.stringify(cut)}`);

      // Sizes past 2 GiB (sparse files, no preview read) by their real size, the largest
      // first; readable sizes with the exact count on hover; dates shown and sorted.
      const sizeRoot = path.join(scratch, 'sizes');
      fs.mkdirSync(sizeRoot);
      const sizes = { 'six.htm': 6, 'one.htm': GiB, 'three.htm': 3 * GiB, 'five.htm': 5 * GiB, 'twelve k.htm': 12345 };
      const times = { 'six.htm': 1_600_000_000, 'one.htm': 1_700_000_000, 'three.htm': 946_684_800, 'five.htm': 1_000_000_000, 'twelve k.htm': 1_650_000_000 };
      for (const [name, size] of Object.entries(sizes)) {
        const file = path.join(sizeRoot, name);
        fs.writeFileSync(file, '');
        fs.truncateSync(file, size);
        fs.utimesSync(file, times[name], times[name]);
      }
      await open(make(sizeRoot));
      await tab.evaluate(setSort, 'size-down');
      const bySize = (await tab.evaluate(readRows)).rows;
      check(bySize.map((row) => row.name).join() === 'five.htm,three.htm,one.htm,twelve k.htm,six.htm', `largest first: ${bySize.map((row) => row.name)}`);
      for (const row of bySize) {
        check(row.bytes === String(sizes[row.name]), `${row.name} has ${row.bytes} bytes in the data`);
        check(row.sizeTitle === `${sizes[row.name].toLocaleString('en-US')} bytes`, `${row.name}'s size on hover: ${JSON.stringify(row.sizeTitle)}`);
        check(row.date === new Date(times[row.name] * 1000).toISOString(), `${row.name} is dated ${row.date}`);
        check(/\d/.test(row.dateText), `${row.name}'s date shows as ${JSON.stringify(row.dateText)}`);
      }
      const shownSize = Object.fromEntries(bySize.map((row) => [row.name, row.sizeText]));
      check(shownSize['twelve k.htm'] === '12.3 kB' && shownSize['six.htm'] === '6 bytes' && shownSize['five.htm'] === '5.4 GB', `sizes shown: ${JSON.stringify(shownSize)}`);
      await tab.evaluate(setSort, 'size');
      check((await names()).join() === 'six.htm,twelve k.htm,one.htm,three.htm,five.htm', `smallest first: ${await names()}`);
      await tab.evaluate(setSort, 'date-down');
      check((await names()).join() === 'one.htm,twelve k.htm,six.htm,five.htm,three.htm', `newest first: ${await names()}`);
      await tab.evaluate(setSort, 'date');
      check((await names()).join() === 'three.htm,five.htm,six.htm,twelve k.htm,one.htm', `oldest first: ${await names()}`);

      // Huge previews: 1,200 links to one 528 KB old-Mac text (CR line ends, which show as
      // nothing, so one line) and one 540 MiB line. Every row shows, each preview cut.
      const bigRoot = path.join(scratch, 'big');
      fs.mkdirSync(path.join(bigRoot, 'mac'), { recursive: true });
      const mac = path.join(scratch, 'mac.txt');
      fs.writeFileSync(mac, 'An old Mac line of text.\r'.repeat(528 * 1024 / 25));
      for (let i = 0; i < 1200; ++i) fs.linkSync(mac, path.join(bigRoot, 'mac', `m${i}.txt`));
      const long = path.join(bigRoot, 'long.txt');
      fs.writeFileSync(long, 'x'.repeat(64 * 1024));
      fs.truncateSync(long, 540 * 1024 * 1024);
      const bigPage = make(bigRoot);
      check(fs.statSync(bigPage).size < 8 * 1024 * 1024, `the page of huge previews is ${fs.statSync(bigPage).size} bytes`);
      await open(bigPage);
      const big = await tab.evaluate(readRows);
      check(big.count === '1,201 files', `the page of huge previews counts ${JSON.stringify(big.count)}`);
      check(big.rows.length === 1201, `the page of huge previews shows ${big.rows.length} rows`);
      check(big.rows.every((row) => row.preview.length === 1 && row.preview[0].endsWith('\u2026') && [...row.preview[0]].length === 1025),
        `a huge preview shows as ${JSON.stringify(big.rows.find((row) => !row.preview[0]?.endsWith('\u2026'))?.preview?.map((line) => line.slice(0, 40)))}`);

      // The search and the sort in the address: kept through a reload and Back, and a link
      // with them opens that view.
      const namePage = path.join(nameRoot, 'mstext.htm');
      await open(namePage);
      await tab.evaluate(setSearch, 'kapitel 1');
      await tab.evaluate(setSort, 'name');
      const hash = await tab.evaluate(() => location.hash);
      check(hash === '#q=kapitel%201&sort=name', `the address keeps ${JSON.stringify(hash)}`);
      const view = async () => tab.evaluate(() => ({
        search: document.getElementById('search').value,
        sort: document.getElementById('sort').value,
        rows: [...document.querySelectorAll('.row:not([hidden]) a')].map((a) => a.textContent),
      }));
      const before = await view();
      await tab.evaluate(() => location.reload());
      await new Promise((resolve) => setTimeout(resolve, 300));
      await tab.evaluate(() => new Promise((resolve) => {
        const wait = () => (document.documentElement.dataset.searchable === 'ready' ? resolve() : setTimeout(wait, 10));
        wait();
      }));
      check(JSON.stringify(await view()) === JSON.stringify(before), `after a reload: ${JSON.stringify(await view())}, not ${JSON.stringify(before)}`);
      await tab.goto(new URL(`file://${path.join(nameRoot, 'いか.txt')}`).href);
      const { currentIndex, entries } = await tab.send('Page.getNavigationHistory');
      await tab.send('Page.navigateToHistoryEntry', { entryId: entries[currentIndex - 1].id });
      await new Promise((resolve) => setTimeout(resolve, 500));
      await tab.evaluate(() => new Promise((resolve) => {
        const wait = () => (document.documentElement.dataset.searchable === 'ready' ? resolve() : setTimeout(wait, 10));
        wait();
      }));
      check(JSON.stringify(await view()) === JSON.stringify(before), `after Back: ${JSON.stringify(await view())}, not ${JSON.stringify(before)}`);
      await open(namePage, '#q=%E3%81%84&sort=size-down');
      const linked = await view();
      check(linked.search === 'い' && linked.sort === 'size-down' && linked.rows.join() === 'いか.txt', `a link to a view opens ${JSON.stringify(linked)}`);

      // Ctrl+Enter opens the chosen row in a new tab; the context key moves the focus to
      // its link, for which the browser then opens its own menu.
      await open(namePage);
      await tab.evaluate(() => document.getElementById('search').focus());
      const key = (key, code, keyCode, modifiers = 0) => tab.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key, code, windowsVirtualKeyCode: keyCode, modifiers });
      await key('ArrowDown', 'ArrowDown', 40);
      const chosen = await tab.evaluate(() => document.querySelector('.row.selected a').href);
      await key('Enter', 'Enter', 13, 2); // Ctrl
      let opened = [];
      for (let tries = 0; tries < 50 && !opened.includes(chosen); ++tries) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        opened = (await browser.send('Target.getTargets')).targetInfos.filter((t) => t.type === 'page').map((t) => t.url);
      }
      check(opened.includes(chosen) && (await tab.evaluate(() => document.getElementById('folders') !== null)), `Ctrl+Enter opened ${JSON.stringify(opened)}, not ${chosen} in a new tab beside the page`);
      await key('ContextMenu', 'ContextMenu', 93);
      const focused = await tab.evaluate(() => document.activeElement?.href ?? document.activeElement?.id);
      check(focused === chosen, `after the context key the focus is on ${focused}`);

      // In the list Left and Right move from cell to cell of the chosen row (the grid's
      // keys), Up and Down keep the cell; Tab still goes to the row's link and folder, and
      // Enter on the folder's cell narrows to it.
      await open(namePage);
      await tab.evaluate(() => document.getElementById('list').focus());
      const cellState = () => tab.evaluate(() => {
        const row = document.querySelector('.row.selected');
        const active = document.getElementById('list').getAttribute('aria-activedescendant');
        const chosen = [...row.querySelectorAll('.chosen')];
        return {
          row: row.dataset.row,
          active: active === row.id ? 'row' : [...row.querySelectorAll('[role=gridcell]')].findIndex((cell) => cell.id === active),
          chosen: chosen.map((cell) => [...row.querySelectorAll('[role=gridcell]')].indexOf(cell)),
          focus: document.activeElement === row.querySelector('a') ? 'link' : document.activeElement === row.querySelector('.folder') ? 'folder' : document.activeElement?.id,
        };
      });
      const cellSteps = [
        [['ArrowDown', 40], { row: '1', active: 'row', chosen: [], focus: 'list' }],
        [['ArrowRight', 39], { row: '1', active: 0, chosen: [0], focus: 'list' }],
        [['ArrowRight', 39], { row: '1', active: 1, chosen: [1], focus: 'list' }],
        [['ArrowDown', 40], { row: '2', active: 1, chosen: [1], focus: 'list' }],
        [['ArrowRight', 39], { row: '2', active: 2, chosen: [2], focus: 'list' }],
        [['ArrowRight', 39], { row: '2', active: 3, chosen: [3], focus: 'list' }],
        [['ArrowRight', 39], { row: '2', active: 4, chosen: [4], focus: 'list' }],
        [['ArrowRight', 39], { row: '2', active: 4, chosen: [4], focus: 'list' }],
        [['ArrowLeft', 37], { row: '2', active: 3, chosen: [3], focus: 'list' }],
        [['Tab', 9], { row: '2', active: 3, chosen: [3], focus: 'link' }],
        [['Tab', 9], { row: '2', active: 3, chosen: [3], focus: 'folder' }],
      ];
      for (const [[name, code], want] of cellSteps) {
        await key(name, name, code);
        const state = await cellState();
        check(JSON.stringify(state) === JSON.stringify(want), `after ${name}: ${JSON.stringify(state)}, not ${JSON.stringify(want)}`);
      }
      await tab.evaluate(() => document.getElementById('list').focus());
      for (const _ of [1, 2, 3, 4]) await key('ArrowLeft', 'ArrowLeft', 37);
      const leftmost = await cellState();
      check(leftmost.active === 'row' && leftmost.chosen.length === 0, `Left past the first cell: ${JSON.stringify(leftmost)}`);
      for (const _ of [1, 2, 3, 4]) await key('ArrowRight', 'ArrowRight', 39);
      const folderName = await tab.evaluate(() => document.querySelector('.row.selected .folder').textContent);
      await key('Enter', 'Enter', 13);
      const filter = await tab.evaluate(() => (document.getElementById('filter').checkVisibility() ? document.getElementById('filter').textContent : null));
      check(filter !== null && filter.startsWith(`${folderName} (`), `Enter on the folder's cell (${folderName}): the filter is ${JSON.stringify(filter)}`);

      // The active row: named while it shows, never once it has scrolled away and its row
      // shows another entry.
      await open(bigPage);
      await tab.evaluate(() => document.getElementById('search').focus());
      await tab.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 });
      const activeNow = await tab.evaluate(() => {
        const id = document.getElementById('search').getAttribute('aria-activedescendant');
        return id === null ? null : document.getElementById(id).dataset.row;
      });
      check(activeNow === '1', `the active row after Down is ${activeNow}`);
      const afterScroll = await tab.evaluate(() => {
        const list = document.getElementById('list');
        list.scrollTop = list.scrollHeight;
        list.dispatchEvent(new Event('scroll'));
        return ['search', 'list'].map((id) => {
          const active = document.getElementById(id).getAttribute('aria-activedescendant');
          return active === null ? null : document.getElementById(active).dataset.row;
        });
      });
      check(afterScroll.every((row) => row === null || row === '1'), `after scrolling away the active rows are ${JSON.stringify(afterScroll)}`);
    } finally {
      await browser.close();
    }
  } finally {
    removeScratch(scratch, failures);
  }
  reportFailures(failures);
}

runTest(main);
