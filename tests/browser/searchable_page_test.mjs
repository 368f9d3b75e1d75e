// The searchable page as its users see it, on the classic page's fixture tree of awkward
// names and contents in one locale: brenfold-cli writes the classic page and then the
// searchable one, headless Chromium opens both from disk, and the searchable page must
// show each entry as the classic page does (the same link, name, size and preview, in the
// same order, and its folder), with no markup from a name or a file's text taking effect;
// its search must find exactly the entries whose name, folder or preview holds every word,
// letter case and accents ignored; its sorts must order as they say; keys alone must move
// through the rows and open them; and without JavaScript it must say that it needs it.
//
//   node searchable_page_test.mjs BRENFOLD_CLI LOCALE
//
// LOCALE is one of the keys of LOCALES in classic_page_test.mjs. Exit 0 passed, 1 failed,
// 77 skipped (no Chromium).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fail, findChromium, removeScratch, reportFailures, runTest, skip } from './chromium.mjs';
import { collationTag, launchOrSkip, loadFold, setSearch, setSort } from './searchable_support.mjs';
import {
  LOCALES,
  asHtmlReads,
  localeEnvironment,
  makeFixture,
  pathBytes,
  readPage,
  readPath,
} from './classic_page_test.mjs';

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

// The page's own fold, which the reader's tests hold to the table of cases (set in main).
let fold;

const FINDING_NOTHING = new Set(['prev', 'sha256', 'zzz nowhere']);

// Searches, each with a word or two of names, folders or previews: markup and address
// characters, letters that differ only in case or accent, a number that is a size but no
// word of a name, and words found nowhere.
const QUERIES = [
  'amp',
  '&',
  '&amp;',
  '<',
  '"',
  "'",
  '#1',
  '%',
  '%41',
  'CAFE',
  'café',
  'unicode',
  'ÜNÏCÖDÉ',
  'SS',
  'ß',
  '日本',
  'メモ',
  'script',
  'window.fromtext',
  'onerror',
  'sub dir',
  'deeper',
  'co deep',
  'entry 01',
  'line two of 30',
  'bold italic',
  '23',
  'byte',
  // Words of the page's own markup and data, which are no entry's.
  'prev',
  'sha256',
  'zzz nowhere',
  '.txt',
  '/',
];

// ---------------------------------------------------------------------------------------
// What the page shows

// Runs in the page: every row of the list, scrolled through from top to bottom.
function readRows() {
  const list = document.getElementById('list');
  const rows = new Map();
  list.scrollTop = 0;
  for (;;) {
    list.dispatchEvent(new Event('scroll'));
    for (const row of document.querySelectorAll('.row:not([hidden])')) {
      const link = row.querySelector('a');
      rows.set(Number(row.dataset.row), {
        href: link.href,
        rawHref: link.getAttribute('href'),
        name: link.textContent,
        // The page's own parts of a link: the name's two halves and the marks of a search.
        linkMarkup: [...link.querySelectorAll('*')].filter((e) => !(e.matches('a > span.start, a > span.end, a > span > mark') && e.getAttributeNames().every((a) => a === 'class'))).length +
          link.getAttributeNames().filter((a) => !['href', 'class', 'tabindex', 'title'].includes(a)).length,
        size: row.querySelector('.size').dataset.bytes,
        sizeText: row.querySelector('.size').textContent,
        folder: row.querySelector('.folder').textContent,
        preview: [...row.querySelector('.preview').childNodes].map((n) => (n.nodeName === 'SPAN' && [...n.children].every((c) => c.nodeName === 'MARK' && c.children.length === 0) ? n.textContent : `<${n.nodeName}>`)),
        selected: row.classList.contains('selected'),
      });
    }
    const before = list.scrollTop;
    list.scrollTop += Math.max(1, list.clientHeight - 60);
    if (list.scrollTop === before) break;
  }
  return {
    rows: [...rows.keys()].sort((a, b) => a - b).map((key) => rows.get(key)),
    count: document.getElementById('count').textContent,
    active: document.activeElement?.id ?? null,
    tags: [...new Set([...document.querySelectorAll('*')].map((e) => e.tagName.toLowerCase()))],
    flags: { fromName: window.fromName ?? null, fromText: window.fromText ?? null },
    styled: getComputedStyle(document.querySelector('.row') ?? document.body).position,
    charset: document.characterSet,
  };
}

// ---------------------------------------------------------------------------------------

// The classic page's items as the searchable page must show them.
function classicEntries(classic, localeCase, rootBytes) {
  return classic.items.map((item) => {
    const target = pathBytes(new URL(item.href));
    const relative = target.subarray(rootBytes.length);
    let folder = `/${readPath(relative.subarray(0, relative.lastIndexOf(0x2f) + 1), localeCase.charset)}`;
    if (localeCase.charset !== 'UTF-8') folder = folder.replace(/[\u0080-\u009f]/g, asHtmlReads);
    const stat = fs.statSync(target, { throwIfNoEntry: false });
    return {
      href: item.href,
      rawHref: item.rawHref,
      name: item.shown.slice(1, -1),
      // The classic page's printed size is the low 32 bits; the data has the whole size,
      // and no size for a folder.
      printed: / -- size = (-?\d+)Byte\n/.exec(item.after)?.[1] ?? null,
      size: stat === undefined || stat.isDirectory() ? '' : String(stat.size),
      folder,
      // "\n" line "\0" line "\0" ... "\n" as the classic test reads a preview
      preview: item.preview === null ? [] : item.preview.slice(1, -1).split('\0').slice(0, -1),
    };
  });
}

function compareRows(rows, expected, label) {
  check(rows.length === expected.length, `${label}: ${rows.length} rows for ${expected.length} entries`);
  for (let i = 0; i < Math.min(rows.length, expected.length); ++i) {
    const row = rows[i];
    const want = expected[i];
    const what = `${label}: row ${i} (${JSON.stringify(want.name)})`;
    check(row.rawHref === want.rawHref && row.href === want.href, `${what} links to ${JSON.stringify(row.rawHref)}, not ${JSON.stringify(want.rawHref)}`);
    check(row.name === want.name, `${what} shows the name ${JSON.stringify(row.name)}`);
    check(row.linkMarkup === 0, `${what}: its link has markup`);
    check(row.size === want.size, `${what} has the size ${JSON.stringify(row.size)}, not ${want.size}`);
    check(want.size === '' || Number(want.printed) === (Number(want.size) | 0), `${what}: the classic page printed ${want.printed} for ${want.size} bytes`);
    check(want.size === '' ? row.sizeText === 'size unknown' : /\d/.test(row.sizeText), `${what} shows the size as ${JSON.stringify(row.sizeText)}`);
    check(row.folder === want.folder, `${what} shows the folder ${JSON.stringify(row.folder)}, not ${JSON.stringify(want.folder)}`);
    check(JSON.stringify(row.preview) === JSON.stringify(want.preview), `${what} previews ${JSON.stringify(row.preview)}, not ${JSON.stringify(want.preview)}`);
  }
}

function matches(entry, words) {
  const fields = [entry.name, entry.folder, ...entry.preview].map(fold);
  return words.every((word) => fields.some((field) => field.includes(word)));
}

async function main() {
  const [cli, localeName] = process.argv.slice(2);
  const localeCase = LOCALES[localeName];
  if (!cli || !localeCase) fail(`usage: node searchable_page_test.mjs BRENFOLD_CLI ${Object.keys(LOCALES).join('|')}`);
  fold = loadFold();
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (./test.sh installs Debian\'s chromium package)');

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `brenfold-searchable-${localeName}-`));
  try {
    const env = localeEnvironment(localeCase, scratch);
    const root = path.join(scratch, 'texts');
    fs.mkdirSync(root);
    makeFixture(root, localeCase);
    const rootBytes = Buffer.from(`${root}/`);
    const pagePath = path.join(root, 'mstext.htm');
    const make = (args) => {
      const run = spawnSync(cli, [...args, root, root], { env, encoding: 'latin1' });
      if (run.status !== 0) fail(`brenfold-cli ${args.join(' ')}: ${run.error ?? `exit ${run.status ?? run.signal}`}: ${run.stderr}`);
    };

    // An empty tree has no page of either form: the run says so and writes nothing.
    const empty = path.join(scratch, 'empty');
    fs.mkdirSync(empty);
    const emptyRun = spawnSync(cli, ['--searchable', empty, empty], { env, encoding: 'utf8' });
    check(emptyRun.status === 1 && emptyRun.stderr === 'brenfold-cli: TEXT File not Found.\n', `an empty tree: exit ${emptyRun.status}, ${JSON.stringify(emptyRun.stderr)}`);
    check(!fs.existsSync(path.join(empty, 'mstext.htm')), 'an empty tree got a page');

    const browser = await launchOrSkip(chromium, ['--window-size=1000,800']);
    try {
      const tab = await browser.newPage();
      await tab.send('Page.bringToFront');
      const url = new URL(`file://${pagePath}`).href;
      // Opened, and (for the searchable page) with every entry ready for the search. Opened
      // with scripts off (ready: false), the page has no handler that could still run: its
      // load is all there is to wait for.
      const open = async ({ ready = true } = {}) => {
        await tab.goto(url);
        if (!ready) return;
        await tab.settle();
        await tab.evaluate(() => new Promise((resolve) => {
          const wait = () => {
            if (document.documentElement.dataset.searchable === 'ready' || !document.getElementById('folders')) resolve();
            else setTimeout(wait, 10);
          };
          wait();
        }));
      };

      make([]);
      await open();
      const classic = await tab.evaluate(readPage);
      const expected = classicEntries(classic, localeCase, rootBytes);

      make(['--searchable']);
      // The head declares the character set as the classic page does, and a policy that
      // lets only the page's own script and style run.
      const head = fs.readFileSync(pagePath).toString('latin1').split('\r\n');
      check(head[3] === `<meta http-equiv="Content-Type" content="text/html; charset=${localeCase.charset}">`, `line 4 is ${JSON.stringify(head[3])}`);
      check(/^<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'sha256-[A-Za-z0-9+/]{43}='; style-src 'sha256-[A-Za-z0-9+/]{43}='; base-uri 'none'; form-action 'none'">$/.test(head[4]), `line 5 is ${JSON.stringify(head[4])}`);
      check(head.every((line) => /^[\x00-\x7f]*$/.test(line) || !line.startsWith('<')), 'markup lines beyond ASCII');

      await open();
      const page = await tab.evaluate(readRows);
      check(page.charset === localeCase.decoded, `the page decodes as ${page.charset}`);
      check(page.styled === 'absolute', `the page's style does not apply (${page.styled})`);
      check(page.active === 'search', `the focus is on ${page.active}, not the search box`);
      check(page.count === `${expected.length} files`, `the count says ${JSON.stringify(page.count)}`);
      const allowed = new Set(['html', 'head', 'meta', 'title', 'style', 'body', 'noscript', 'header', 'h1', 'div', 'input', 'output', 'label', 'select', 'option', 'main', 'script', 'a', 'span', 'time', 'button', 'mark']);
      const extra = page.tags.filter((tag) => !allowed.has(tag));
      check(extra.length === 0, `elements that names or contents made: ${extra.join(' ')}`);
      check(page.flags.fromName === null, `a script from a file name ran (${page.flags.fromName})`);
      check(page.flags.fromText === null, `a script from a file's text ran (${page.flags.fromText})`);
      compareRows(page.rows, expected, 'folder order');
      for (const row of page.rows) {
        check(fs.existsSync(pathBytes(new URL(row.href))), `${JSON.stringify(row.name)} links to ${row.href}, which does not exist`);
      }

      // The search.
      for (const query of QUERIES) {
        await tab.evaluate(setSearch, query);
        const found = await tab.evaluate(readRows);
        const words = fold(query).split(/\s+/).filter((w) => w !== '');
        const wanted = expected.filter((entry) => matches(entry, words));
        compareRows(found.rows, wanted, `search ${JSON.stringify(query)}`);
        const said = wanted.length === 0 ? `No file matches (of ${expected.length} files)` : `${wanted.length} of ${expected.length} files`;
        check(found.count === said, `search ${JSON.stringify(query)}: the count says ${JSON.stringify(found.count)}`);
        check((wanted.length === 0) === FINDING_NOTHING.has(query), `search ${JSON.stringify(query)} finds ${wanted.length} entries of the fixture`);
      }

      // Typed a key at a time, each search narrowing the one before, and back again.
      await tab.evaluate(setSearch, '');
      await tab.evaluate(() => document.getElementById('search').focus());
      const typed = 'Entry 03 <3 line';
      for (let i = 1; i <= typed.length * 2; ++i) {
        if (i <= typed.length) await tab.send('Input.insertText', { text: typed[i - 1] });
        else await tab.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
        const query = typed.slice(0, i <= typed.length ? i : 2 * typed.length - i);
        const found = await tab.evaluate(readRows);
        const words = fold(query).split(/\s+/).filter((w) => w !== '');
        compareRows(found.rows, words.length === 0 ? expected : expected.filter((entry) => matches(entry, words)), `typed ${JSON.stringify(query)}`);
      }
      await tab.evaluate(setSearch, '');

      // The sorts, over all entries and over a search's.
      // By name in the core's collation, numbers as numbers: the browser's collation of the
      // same locale agrees but where the two tell apart what the other finds equal, so
      // names are held to it only where it finds them apart.
      const collator = new Intl.Collator(collationTag(localeCase.locale), { numeric: true, sensitivity: 'accent' });
      const byName = (a, b) => collator.compare(a.name, b.name);
      const sizeOf = (entry) => (entry.size === '' ? Infinity : Number(entry.size));
      const bySize = (a, b) => sizeOf(a) - sizeOf(b) || 0;
      // Unknown sizes last both ways.
      const bySizeDown = (a, b) => (a.size === '' || b.size === '' ? bySize(a, b) : bySize(b, a));
      for (const [sort, compare] of [['name', null], ['size', bySize], ['size-down', bySizeDown]]) {
        for (const query of ['', 'entry']) {
          await tab.evaluate(setSearch, query);
          await tab.evaluate(setSort, sort);
          const sorted = await tab.evaluate(readRows);
          const words = fold(query).split(/\s+/).filter((w) => w !== '');
          const found = expected.filter((entry) => matches(entry, words));
          if (compare === null) {
            check(sorted.rows.length === found.length, `sort ${sort}, search ${JSON.stringify(query)}: ${sorted.rows.length} rows for ${found.length}`);
            check(JSON.stringify(sorted.rows.map((row) => row.href).sort()) === JSON.stringify(found.map((entry) => entry.href).sort()), `sort ${sort}, search ${JSON.stringify(query)}: other rows`);
            for (let i = 1; i < sorted.rows.length; ++i) {
              check(byName(sorted.rows[i - 1], sorted.rows[i]) <= 0, `sort ${sort}, search ${JSON.stringify(query)}: ${JSON.stringify(sorted.rows[i - 1].name)} before ${JSON.stringify(sorted.rows[i].name)}`);
            }
            continue;
          }
          const wanted = found.sort(compare); // stable: found order within ties
          compareRows(sorted.rows, wanted, `sort ${sort}, search ${JSON.stringify(query)}`);
        }
      }
      await tab.evaluate(setSort, 'found');
      await tab.evaluate(setSearch, '');

      // Keys: the arrows move through the rows, Enter opens the chosen one; so does a
      // click on a name. Each leads to the file's own address.
      const press = async (key, code = key) => {
        const keyCode = { ArrowDown: 40, ArrowUp: 38, Enter: 13, End: 35, Home: 36, PageDown: 34 }[key];
        await tab.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key, code, windowsVirtualKeyCode: keyCode });
        if (key === 'Enter') await tab.send('Input.dispatchKeyEvent', { type: 'char', text: '\r', key, code, windowsVirtualKeyCode: keyCode });
        await tab.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode });
      };
      const selectedRow = () => tab.evaluate(() => Number(document.querySelector('.row.selected')?.dataset.row ?? -1));
      await open();
      await press('ArrowDown');
      await press('ArrowDown');
      await press('ArrowUp');
      check((await selectedRow()) === 1, `after Down, Down, Up row ${await selectedRow()} is chosen, not row 1`);
      await press('PageDown');
      check((await selectedRow()) > 1, 'Page Down does not move on');
      await tab.evaluate(() => document.getElementById('list').focus());
      await press('End');
      check((await selectedRow()) === expected.length - 1, `End in the list chooses row ${await selectedRow()}`);
      await press('Home');
      check((await selectedRow()) === 0, `Home in the list chooses row ${await selectedRow()}`);
      const openedBy = async (how, query) => {
        await open();
        await tab.send('Input.insertText', { text: query });
        const first = (await tab.evaluate(readRows)).rows[0];
        const navigated = tab.waitFor('Page.frameNavigated', (params) => !params.frame.parentId);
        if (how === 'Enter') {
          await press('Enter');
        } else {
          const { x, y } = await tab.evaluate(() => {
            const box = document.querySelector('.row:not([hidden]) a').getBoundingClientRect();
            return { x: box.left + 3, y: box.top + box.height / 2 };
          });
          for (const type of ['mousePressed', 'mouseReleased']) {
            await tab.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
          }
        }
        const { frame } = await navigated;
        check(first !== undefined && frame.url === first.href, `${how} on ${JSON.stringify(query)} opens ${frame.url}, not ${first?.href}`);
        const target = pathBytes(new URL(frame.url));
        check(fs.existsSync(target), `${how} on ${JSON.stringify(query)} opens ${frame.url}, which does not exist`);
      };
      for (const query of ['hash #1', '100% sure', 'quote "', 'less <', '日本語のメモ', 'deep?']) {
        await openedBy('Enter', query);
      }
      await openedBy('click', 'what?a=1');
      await openedBy('click', 'cafe crème');

      // Without JavaScript, the page says that it needs it to list its files, and shows no
      // search, sort or list that could do nothing; the data stays in the page.
      const controls = ['search', 'count', 'sort', 'list'];
      const shown = () => Object.fromEntries(['search', 'count', 'sort', 'list'].map((id) => [id, document.getElementById(id).checkVisibility()]));
      await open();
      const scripted = await tab.evaluate(shown);
      check(controls.every((id) => scripted[id]), `with JavaScript the page shows ${JSON.stringify(scripted)}`);
      await tab.send('Emulation.setScriptExecutionDisabled', { value: true });
      await open({ ready: false });
      const bare = await tab.evaluate(() => ({
        text: document.body.innerText,
        rows: document.querySelectorAll('.row').length,
        data: [...document.querySelectorAll('script[type="text/plain"]')].reduce((n, e) => n + e.textContent.length, 0),
      }));
      bare.shown = await tab.evaluate(shown);
      await tab.send('Emulation.setScriptExecutionDisabled', { value: false });
      check(bare.text.includes('This page needs JavaScript to list its files.') && !bare.text.includes('--searchable') && bare.rows === 0, `without JavaScript the page shows ${JSON.stringify(bare.text.slice(0, 200))}`);
      check(controls.every((id) => !bare.shown[id]), `without JavaScript the page shows ${JSON.stringify(bare.shown)}`);
      check(bare.data > 0, 'without JavaScript the page holds no data');
      console.log(`${localeName}: ${page.rows.length} rows, ${QUERIES.length} searches, decoded as ${page.charset}`);
    } finally {
      await browser.close();
    }
  } finally {
    removeScratch(scratch, failures);
  }
  reportFailures(failures, 60);
}

runTest(main);
