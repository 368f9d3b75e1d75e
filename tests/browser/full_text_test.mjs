// The searchable page's full-text search, opened from disk in headless Chromium, on a small
// tree made here: a word deep in a folder's .txt, in text of each encoding, in an .htm's
// text (not its tags, scripts or styles) and an .mht's part; phrases, the last word as a
// prefix, Japanese pairs; name matches first, then the text's by BM25, the sort box applying
// to both; excerpts with the words marked, hostile text shown as text; each with the
// index in one shard of each kind, in many small ones, and as brenfold-cli --full-text
// writes it. Then the page without its index
// folder (it says so and searches names), a shard whose data differs or that is gone (it
// says the page has changed and offers to reload, and shows no text match), and the
// Content-Security-Policy: 'self' admits the shards, nothing else is needed, and without it
// the shards are refused.
//
//   node full_text_test.mjs BRENFOLD_CLI
//
// Exit 0 passed, 1 failed, 77 skipped (no Chromium or no Python).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fail, findChromium, removeScratch, reportFailures, runTest, skip } from './chromium.mjs';
import { makeFullTextPage, searchFullText } from './full_text_support.mjs';
import { launchOrSkip } from './searchable_support.mjs';

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

// Four lines first, which the preview shows and the name search finds: the words searched
// for stand after them, in the text alone.
const FILLER = 'filler one\nfiller two\nfiller three\nfiller four\n';
const utf16 = (text, bigEndian) => {
  const bytes = Buffer.from(`\ufeff${text}`, 'utf16le');
  return bigEndian ? bytes.swap16() : bytes;
};
const LONG = Array.from({ length: 40 }, (_, i) => `word${i}`).join(' ');

const TREE = {
  'a/b/c/d/deep.txt': `${FILLER}the zephyrine report\n`,
  'enc/utf8.txt': `${FILLER}Grüße aus Köln\n`,
  'enc/utf16le.txt': utf16(`${FILLER}Ελληνικά κείμενα\r\n`, false),
  'enc/utf16be.txt': utf16(`${FILLER}Привет мир\r\n`, true),
  // 東京都の会議は金曜日に移りました, in Shift_JIS.
  'enc/sjis.txt': Buffer.concat([Buffer.from(FILLER),
    Buffer.from('938c8b9e937382cc89ef8b6382cd8be0976a93fa82c988da82e882dc82b582bd', 'hex')]),
  'kyoto.txt': `${FILLER}京都と東京\n`,
  'page.htm': '<title>Agenda</title><style>.hiddenword { color: red }</style>' +
    '<script>var tagword = 1;</script><p class="classword">The <b>budget</b> meeting &amp; lunch</p>',
  'mail.mht': 'MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary="b"\r\n\r\n--b\r\n' +
    'Content-Type: text/html; charset="utf-8"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n' +
    '<p>the mar=C3=A9chal arrives</p>\r\n--b--\r\n',
  'fox1.txt': `${FILLER}the red fox jumps\n`,
  'fox2.txt': `${FILLER}fox red the\n`,
  'lantern.txt': `${FILLER}nothing here\n`,
  'rank1.txt': `${FILLER}lantern lantern lantern\n`,
  'rank2.txt': `${FILLER}lantern ${LONG}\n`,
  'far.txt': `${FILLER}${LONG} ${LONG} the beacon stands here ${LONG}\n`,
  'hostile.txt': `${FILLER}<img src=x onerror="window.pwned=1">needleword <script>window.pwned=2</script>` +
    '&lt;b&gt; <b>bold</b>\n',
};
// More words that begin alike than a prefix is looked for as: the last, rarest, is left out.
TREE['prefix-many.txt'] = `${FILLER}${Array.from({ length: 600 }, (_, i) => `qza${String(i).padStart(3, '0')}`).join(' ')}\n`;
TREE['prefix-rare.txt'] = `${FILLER}qzz\n`;
// More text matches than a screen shows.
const MANY = 40;
for (let i = 0; i < MANY; ++i) TREE[`many/m${String(i).padStart(2, '0')}.txt`] = `${FILLER}a multitude number ${i}\n`;

// Searches and what they must find: the rows' names in order (name matches first), or by
// layout where it decides; where given, the marked words of the first text match, a piece
// of its excerpt and the beginning of what the page says (else nothing).
const CASES = [
  { query: 'zephyrine', names: ['deep.txt'], marks: ['zephyrine'], why: 'a word in a deep .txt' },
  { query: 'zephyr', names: ['deep.txt'], why: 'the last word as a prefix, as one types' },
  { query: 'zephyr ', names: [], why: 'a word typed whole is no prefix' },
  { query: 'zephyrine report', names: ['deep.txt'], marks: ['zephyrine', 'report'], why: 'every word' },
  { query: 'zephyrine lantern', names: [], why: 'every word, not any' },
  { query: 'grusse koln', names: ['utf8.txt'], marks: ['Grüße', 'Köln'], why: 'UTF-8, folded' },
  { query: 'κειμενα', names: ['utf16le.txt'], marks: ['κείμενα'], why: 'UTF-16 little-endian, Greek folded' },
  { query: 'мир', names: ['utf16be.txt'], why: 'UTF-16 big-endian' },
  { query: '会議', names: ['sjis.txt'], marks: ['会議'], why: 'Shift_JIS, a Han pair' },
  { query: '東京都', names: ['sjis.txt'], marks: ['東京都'], shows: 'four 東京都の会議', why: 'Japanese pairs of one run as a phrase, marked once' },
  { query: '京都の', names: ['sjis.txt'], marks: ['京都の'], shows: '東京都の会議', why: 'pairs within a run, marked once' },
  { query: '東京', names: ['kyoto.txt', 'sjis.txt'], why: 'a pair in two documents, the shorter first (BM25)' },
  { query: '金', names: ['sjis.txt'], why: 'a lone Han character as a prefix of its pairs' },
  { query: '金 会議', names: ['sjis.txt'], why: 'a lone Han character not typed last: still the start of its pairs' },
  { query: 'budget', names: ['page.htm'], marks: ['budget'], why: "an .htm's text" },
  { query: 'agenda', names: ['page.htm'], why: "an .htm's title" },
  { query: 'tagword', names: [], why: "not an .htm's scripts" },
  { query: 'hiddenword', names: [], why: "not an .htm's styles" },
  { query: 'classword', names: [], why: "not an .htm's attributes" },
  { query: 'marechal', names: ['mail.mht'], marks: ['maréchal'], why: "an .mht's quoted-printable part" },
  { query: '"red fox"', names: ['fox1.txt'], marks: ['red', 'fox'], why: 'a phrase' },
  { query: 'red fox', names: ['fox2.txt', 'fox1.txt'], why: 'the same words, not as a phrase; the shorter first' },
  { query: '"fox red"', names: ['fox2.txt'], why: 'a phrase in its order' },
  { query: '"red fo', names: ['fox1.txt'], why: 'a phrase being typed, its last word a prefix' },
  { query: 'lantern', names: ['lantern.txt', 'rank1.txt', 'rank2.txt'], why: 'the name match first, then by BM25' },
  { query: 'beacon', names: ['far.txt'], marks: ['beacon'], why: 'an excerpt around a match far in' },
  { query: 'needleword', names: ['hostile.txt'], marks: ['needleword'], why: 'hostile text' },
  { query: 'zephyrine /a/b', names: ['deep.txt'], why: 'a folder word narrows the text matches' },
  { query: 'zephyrine /enc', names: [], why: 'a folder word leaves out the text matches elsewhere' },
  { query: 'qz', names: { 'one shard each': ['prefix-many.txt'], 'small shards': [], 'brenfold-cli --full-text': ['prefix-many.txt'] }, status: 'Too many words begin with \u201cqz\u201d',
    why: 'a prefix of too many words, in one shard or over many: the reader is told the results are not all' },
  { query: 'qzz', names: ['prefix-rare.txt'], why: 'a longer prefix finds the rest, and nothing more is said' },
  { query: '/a/b', names: ['deep.txt'], why: 'a folder alone after a search of the text: its files, with their previews' },
];

// Shards of each kind in one, and in many small ones (words cut between shards), both
// written by the test's own writer; then the page and index of brenfold-cli --full-text.
const LAYOUTS = {
  'one shard each': {},
  'small shards': { shardBytes: 64, excerptsPerShard: 2, lengthsPerShard: 3 },
  'brenfold-cli --full-text': { writer: 'brenfold-cli' },
};

async function open(tab, url) {
  await tab.goto('about:blank');
  await tab.goto(url);
  await tab.evaluate(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
}

async function searchCases(tab, url, layout) {
  await open(tab, url);
  // What the page says of its index is a live region from the start, though empty.
  const opened = await tab.evaluate(() => {
    const status = document.getElementById('full-text-status');
    return status !== null && status.getAttribute('role') === 'status' && getComputedStyle(status).display !== 'none' && status.textContent === '';
  });
  check(opened, `${layout}: the page's word of its index is no live region as it opens`);
  for (const { query, names: byLayout, marks, shows, status = '', why } of CASES) {
    const what = `${layout}: ${JSON.stringify(query)} (${why})`;
    const names = Array.isArray(byLayout) ? byLayout : byLayout[layout];
    const found = await tab.evaluate(searchFullText, query);
    if (!check(found.settled, `${what}: the search did not finish (${found.count})`)) continue;
    check(status === '' ? found.status === '' : found.status.startsWith(status), `${what}: the page says ${JSON.stringify(found.status)}`);
    const shown = found.rows.map((row) => row.name);
    check(JSON.stringify(shown) === JSON.stringify(names), `${what}: found ${JSON.stringify(shown)}, not ${JSON.stringify(names)}`);
    const byText = found.rows.find((row) => row.byText);
    if (marks !== undefined && check(byText !== undefined, `${what}: no text match`)) {
      check(JSON.stringify(byText.marks) === JSON.stringify(marks), `${what}: the excerpt ${JSON.stringify(byText.preview)} marks ${JSON.stringify(byText.marks)}, not ${JSON.stringify(marks)}`);
      check(byText.elements.length === 0, `${what}: the excerpt holds elements ${byText.elements}`);
      check(shows === undefined || byText.preview.includes(shows), `${what}: the excerpt reads ${JSON.stringify(byText.preview)}`);
    }
  }

  // A text match's row: its link, folder and size as the name search shows them.
  const deep = (await tab.evaluate(searchFullText, 'zephyrine')).rows[0];
  const byName = (await tab.evaluate(searchFullText, 'deep.txt')).rows[0];
  check(deep?.byText && !byName?.byText && deep.href === byName.href && deep.folder === byName.folder &&
    deep.bytes === byName.bytes && deep.href.endsWith('/a/b/c/d/deep.txt'),
  `${layout}: the text match ${JSON.stringify(deep)} and the name match ${JSON.stringify(byName)} differ`);

  // Rows scrolled to show their excerpts too.
  await tab.evaluate(searchFullText, 'multitude');
  const scrolled = await tab.evaluate(async (searchText) => {
    const list = document.getElementById('list');
    list.scrollTop = list.scrollHeight;
    list.dispatchEvent(new Event('scroll'));
    // eslint-disable-next-line no-new-func
    return new Function(`return (${searchText})`)()('multitude');
  }, searchFullText.toString());
  const last = scrolled.rows[scrolled.rows.length - 1];
  check(scrolled.count.startsWith(`${MANY} of`) && last?.byText && /^m\d\d\.txt$/.test(last.name) &&
    last.preview.includes(`multitude number ${last.name.slice(1, 3).replace(/^0/, '')}`),
  `${layout}: scrolled to the last of ${scrolled.count}: ${JSON.stringify(last)}`);

  // Far in, the excerpt begins at the match, not at the text's start.
  const far = (await tab.evaluate(searchFullText, 'beacon')).rows[0];
  check(far?.preview.startsWith('\u2026 ') && far.preview.indexOf('beacon') < 80, `${layout}: the excerpt of a far match: ${JSON.stringify(far?.preview)}`);

  // Hostile text stays text.
  const hostile = (await tab.evaluate(searchFullText, 'needleword')).rows[0];
  check(hostile?.preview.includes('<img src=x onerror="window.pwned=1">') && hostile.preview.includes('<script>window.pwned=2</script>') &&
    hostile.preview.includes('&lt;b&gt; <b>bold</b>'), `${layout}: the hostile excerpt reads ${JSON.stringify(hostile?.preview)}`);
  const pwned = await tab.evaluate(() => ({ pwned: window.pwned ?? null, images: document.images.length }));
  check(pwned.pwned === null && pwned.images === 0, `${layout}: hostile text took effect: ${JSON.stringify(pwned)}`);

  // The sort box orders the name matches, then the text matches.
  await tab.evaluate(() => {
    const sort = document.getElementById('sort');
    sort.value = 'size-down';
    sort.dispatchEvent(new Event('change'));
  });
  const bySize = (await tab.evaluate(searchFullText, 'lantern')).rows.map((row) => row.name);
  check(JSON.stringify(bySize) === JSON.stringify(['lantern.txt', 'rank2.txt', 'rank1.txt']), `${layout}: by size, largest first: ${JSON.stringify(bySize)}`);
  await tab.evaluate(() => {
    const sort = document.getElementById('sort');
    sort.value = 'found';
    sort.dispatchEvent(new Event('change'));
  });

  const violations = await tab.evaluate(() => window.violations);
  check(violations.length === 0, `${layout}: the page's policy refused ${JSON.stringify(violations)}`);
}

// The page as its index stands after `change` (and a search for `before`), searched for a
// word of its text: it says `want` and shows no text match.
async function searchChanged(tab, url, what, want, change, before = null, query = 'zephyrine') {
  await open(tab, url);
  if (before !== null) await tab.evaluate(searchFullText, before);
  change();
  const found = await tab.evaluate(searchFullText, query);
  check(found.settled, `${what}: the search did not finish (${found.count})`);
  check(found.status.startsWith(want), `${what}: the page says ${JSON.stringify(found.status)}`);
  check(found.rows.every((row) => !row.byText), `${what}: text matches shown: ${JSON.stringify(found.rows)}`);
  return found;
}

async function main() {
  const [cli] = process.argv.slice(2);
  if (!cli) fail('usage: node full_text_test.mjs BRENFOLD_CLI');
  const chromium = findChromium();
  if (!chromium) skip('no chromium on PATH (./test.sh installs Debian\'s chromium package)');

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brenfold-full-text-'));
  try {
    const root = path.join(scratch, 'texts');
    for (const [name, content] of Object.entries(TREE)) {
      fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
      fs.writeFileSync(path.join(root, name), content);
    }
    const env = { ...process.env, LC_ALL: 'C.UTF-8' };
    const browser = await launchOrSkip(chromium, ['--window-size=1000,800', '--lang=en-US']);
    try {
      const tab = await browser.newPage();
      for (const [layout, sizes] of Object.entries(LAYOUTS)) {
        const out = path.join(scratch, layout.replace(/ /g, '-'));
        fs.mkdirSync(out);
        await searchCases(tab, new URL(`file://${makeFullTextPage(cli, root, out, sizes, env)}`).href, layout);
      }

      // Runs over a tab that stays open: after one more run it still answers from the index
      // it was opened with (the run before's shards stay); after two, its shards are gone and
      // it says the page has changed, with no text match; the page opened again answers
      // from the new index.
      const moving = path.join(scratch, 'moving');
      fs.cpSync(root, moving, { recursive: true });
      const movingOut = path.join(scratch, 'moving-out');
      fs.mkdirSync(movingOut);
      const deepText = path.join(moving, 'a/b/c/d/deep.txt');
      const movingUrl = new URL(`file://${makeFullTextPage(cli, moving, movingOut, LAYOUTS['brenfold-cli --full-text'], env)}`).href;
      await open(tab, movingUrl);
      fs.writeFileSync(deepText, `${FILLER}the quokka report\n`);
      makeFullTextPage(cli, moving, movingOut, LAYOUTS['brenfold-cli --full-text'], env);
      const before = await tab.evaluate(searchFullText, 'zephyrine report');
      check(before.status === '' && JSON.stringify(before.rows.map((row) => [row.name, row.byText])) === '[["deep.txt",true]]',
        `a tab open over one run: ${JSON.stringify(before)}`);
      // (A tab that has read none of its shards cannot tell a gone shard from a missing
      // folder: from file:// both are a script that did not load.)
      await open(tab, movingUrl);
      await tab.evaluate(searchFullText, 'filler');
      for (const word of ['wallaby', 'numbat']) {
        fs.writeFileSync(deepText, `${FILLER}the ${word} report\n`);
        makeFullTextPage(cli, moving, movingOut, LAYOUTS['brenfold-cli --full-text'], env);
      }
      const stale = await tab.evaluate(searchFullText, 'quokka');
      check(stale.status.startsWith('This page has changed on disk') && stale.rows.every((row) => !row.byText),
        `a tab open over two runs: ${JSON.stringify(stale)}`);
      await open(tab, movingUrl);
      const now = await tab.evaluate(searchFullText, 'numbat');
      check(now.status === '' && JSON.stringify(now.rows.map((row) => row.name)) === '["deep.txt"]', `the page opened again: ${JSON.stringify(now)}`);
      const old = await tab.evaluate(searchFullText, 'quokka');
      check(old.rows.length === 0, `the page opened again finds the runs before's words: ${JSON.stringify(old)}`);

      // Faults of the index, each on a page of its own.
      const fresh = (name) => {
        const out = path.join(scratch, name);
        fs.mkdirSync(out);
        const page = makeFullTextPage(cli, root, out, LAYOUTS['small shards'], env);
        const shards = path.join(out, 'mstext.files');
        const directory = fs.readFileSync(page, 'utf8').match(/id="full-text">\n([^<]*)/)[1].split('\n');
        const files = (kind) => directory.filter((line) => line.startsWith(`${kind}\t`))
          .map((line) => path.join(shards, `${line.split('\t')[1].slice(0, 32)}.js`));
        return { page, url: new URL(`file://${page}`).href, shards, files };
      };
      const missing = fresh('missing');
      const found = await searchChanged(tab, missing.url, 'without the index folder', 'The full text is missing',
        () => fs.rmSync(missing.shards, { recursive: true }));
      check(found.reload === null, 'without the index folder: the page offers to reload');
      const placeholder = await tab.evaluate(() => document.getElementById('search').placeholder);
      check(placeholder === 'Search names, folders and previews', `without the index folder the search box says ${JSON.stringify(placeholder)}`);
      const byName = await tab.evaluate(searchFullText, 'deep');
      check(byName.rows.length === 1 && byName.rows[0].name === 'deep.txt', `without the index folder the name search finds ${JSON.stringify(byName.rows)}`);

      // A words shard still well formed, with a word of other letters: the word it now holds
      // must not be found.
      const changed = fresh('changed');
      const changedFound = await searchChanged(tab, changed.url, 'a words shard whose data differs', 'This page has changed on disk', () => {
        for (const file of changed.files('W')) {
          const data = Buffer.from(fs.readFileSync(file, 'utf8').match(/"(.*)"/)[1], 'base64');
          const at = data.indexOf('zephyrine');
          if (at < 0) continue;
          data.write('zephyrinx', at);
          fs.writeFileSync(file, `brenfoldFullText("${data.toString('base64')}");\n`);
        }
      }, null, 'zephyrinx');
      check(changedFound.reload === 'Reload', `a changed shard: the page offers ${JSON.stringify(changedFound.reload)}`);

      const gone = fresh('gone');
      await searchChanged(tab, gone.url, 'an excerpts shard gone after the index was read', 'This page has changed on disk',
        () => gone.files('E').forEach((file) => fs.rmSync(file)), 'filler');

      // Shard files that load but are not shards, and directory lines that would name a file
      // outside the index folder: the page says so (never waits for data that cannot come)
      // and runs nothing else.
      const FAULTS = [
        { what: 'a words shard cut short', want: 'This page has changed on disk', change: ({ files }) => {
          for (const file of files('W')) fs.writeFileSync(file, fs.readFileSync(file, 'utf8').slice(0, 20));
        } },
        { what: 'an empty lengths shard', want: 'This page has changed on disk', change: ({ files }) => {
          for (const file of files('L')) fs.writeFileSync(file, '');
        } },
        { what: 'a words shard that calls with no text', want: 'This page has changed on disk', change: ({ files }) => {
          for (const file of files('W')) fs.writeFileSync(file, 'brenfoldFullText(1);\n');
        } },
        { what: 'the lengths shards gone, the folder still there', want: 'This page has changed on disk', change: ({ files }) => {
          for (const file of files('L')) fs.rmSync(file, { force: true });
        } },
        { what: 'a directory line naming a script outside the folder', want: 'The full text', change: ({ page }) => {
          fs.writeFileSync(path.join(path.dirname(page), 'evil.js'), 'window.pwned = "directory";\n');
          const text = fs.readFileSync(page, 'utf8').replace(/\nW\t[0-9a-f]{64}/g, '\nW\t../evil.js#' + '0'.repeat(53));
          fs.writeFileSync(page, text);
        } },
        { what: 'a directory line whose digest is not hex', want: 'The full text', change: ({ page }) => {
          fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace(/\nL\t[0-9a-f]{64}/, (line) => line.toUpperCase()));
        } },
      ];
      for (const [i, { what, want, change }] of FAULTS.entries()) {
        const faulty = fresh(`fault-${i}`);
        change(faulty);
        await searchChanged(tab, faulty.url, what, want, () => {});
        const pwned = await tab.evaluate(() => window.pwned ?? null);
        check(pwned === null, `${what}: a script ran: ${JSON.stringify(pwned)}`);
      }

      // A browser without what the search needs (run before the page's scripts): the page
      // says so, offers no reload that could not help, and searches names.
      const LACKING = {
        'no DecompressionStream in the worker': `(() => {
          const RealBlob = Blob;
          window.Blob = class extends RealBlob {
            constructor(parts, options) {
              if (options?.type === 'text/javascript') parts = ['delete self.DecompressionStream;\\n', ...parts];
              super(parts, options);
            }
          };
        })();`,
        'no crypto.subtle in the worker': `(() => {
          const RealBlob = Blob;
          window.Blob = class extends RealBlob {
            constructor(parts, options) {
              if (options?.type === 'text/javascript') parts = ['Object.defineProperty(Crypto.prototype, "subtle", { get: () => undefined });\\n', ...parts];
              super(parts, options);
            }
          };
        })();`,
        'no worker from a Blob': `window.Worker = function () { throw new DOMException('refused', 'SecurityError'); };`,
      };
      const lacking = fresh('lacking');
      for (const [what, script] of Object.entries(LACKING)) {
        const { identifier } = await tab.send('Page.addScriptToEvaluateOnNewDocument', { source: script });
        try {
          const found = await searchChanged(tab, lacking.url, what, 'This browser cannot search the full text', () => {});
          check(found.reload === null, `${what}: the page offers to reload`);
          const names = await tab.evaluate(searchFullText, 'deep');
          check(names.rows.length === 1 && names.rows[0].name === 'deep.txt', `${what}: the name search finds ${JSON.stringify(names.rows)}`);
          // Opened with a search in its address, which runs as the page starts.
          await open(tab, `${lacking.url}#q=deep`);
          const atOpen = await tab.evaluate(searchFullText, 'deep');
          check(atOpen.rows.length === 1 && atOpen.rows[0].name === 'deep.txt' && atOpen.status.startsWith('This browser cannot search the full text'),
            `${what}, a search in the address: ${JSON.stringify(atOpen)}`);
        } finally {
          await tab.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
        }
      }

      // Without 'self' in its policy the page cannot load its shards: 'self' is what admits
      // them, from file://.
      const strict = fresh('strict');
      fs.writeFileSync(strict.page, fs.readFileSync(strict.page, 'utf8').replace(" 'self'; worker-src", '; worker-src'));
      await open(tab, strict.url);
      const refused = await tab.evaluate(searchFullText, 'zephyrine');
      const violations = await tab.evaluate(() => window.violations);
      check(refused.status.startsWith('The full text is missing') && violations.some((v) => v.startsWith('script-src')),
        `without 'self' the shards load: ${JSON.stringify(refused.status)} ${JSON.stringify(violations)}`);
    } finally {
      await browser.close();
    }
  } finally {
    removeScratch(scratch, failures);
  }
  reportFailures(failures);
}

runTest(main);
