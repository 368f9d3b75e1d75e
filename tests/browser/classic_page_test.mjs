// The index page as its users see it: brenfold-cli indexes a fixture tree of awkward
// names and contents in one locale, headless Chromium opens the page from disk, and the
// DOM must show every link leading to its file, every name and preview as plain text, and
// no script from a name or a file's contents running. Pages with only a few names beyond
// ASCII, which give a browser too little text to guess a character set from, must read
// right too, from brenfold and, in UTF-8 locales, from brenfold-legacy.
//
//   node classic_page_test.mjs BRENFOLD_CLI LOCALE
//
// LOCALE is one of the keys of LOCALES. Exit 0 passed, 1 failed, 77 skipped (no Chromium).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser, fail, findChromium, removeScratch, reportFailures, runTest, skip } from './chromium.mjs';


// locale: what LC_ALL names; charset: the page's, as iconv and localedef name it and as the
// page declares it; charmap: what `locale charmap` says, when not the charset; decoded: the
// name the browser gives the page's encoding; holds: a line of text the code page holds;
// few: a few names in the locale's letters.
const UTF8 = { charset: 'UTF-8', decoded: 'UTF-8', holds: 'café 日本語 📄 €', few: ['メモ.txt'] };
export const LOCALES = {
  utf8: { ...UTF8, locale: 'C.UTF-8' },
  c: { ...UTF8, locale: 'C', charmap: 'ANSI_X3.4-1968' }, // the tool takes C as UTF-8
  en_utf8: { ...UTF8, locale: 'en_US.UTF-8', source: ['en_US', 'UTF-8'] },
  ja_utf8: { ...UTF8, locale: 'ja_JP.UTF-8', source: ['ja_JP', 'UTF-8'] },
  latin1: {
    locale: 'en_US.ISO-8859-1',
    source: ['en_US', 'ISO-8859-1'],
    charset: 'ISO-8859-1',
    decoded: 'windows-1252', // browsers read ISO-8859-1 as its superset
    holds: 'café crème, Ünïcödé ÿ ß',
    few: ['Müller.txt'],
  },
  eucjp: {
    locale: 'ja_JP.EUC-JP',
    source: ['ja_JP', 'EUC-JP'],
    charset: 'EUC-JP',
    decoded: 'EUC-JP',
    holds: '日本語のメモ、カタカナ・ひらがな',
    few: ['メモ.txt', '日本語.htm', '議事録 2024年.txt'],
  },
};

// Pages with little text and a few names beyond ASCII, from which a browser that had to
// guess took UTF-8 for ISO-8859-10, windows-1252 or macintosh. Each file: its name, its
// content, and for a .TXT file the preview lines the page must show.
function fewText(name, lines) {
  return { name, content: Buffer.from(lines.map((line) => `${line}\r\n`).join(''), 'utf8'), preview: lines };
}
const FEW_NAMES = [
  { title: 'accented Latin alone', files: () => [fewText('café.txt', ['café au lait, crème'])] },
  {
    title: 'one accented name among 200 ASCII ones',
    files: () => [
      ...Array.from({ length: 200 }, (_, i) => fewText(`report ${String(i).padStart(3, '0')}.txt`, [`report ${i}`])),
      fewText('Müller Bericht.txt', ['Bericht von Müller']),
    ],
  },
  {
    title: 'a UTF-16 file beside a CJK name',
    files: (variant) => {
      // No byte of it is a line break or ^Z: brenfold-legacy, which takes the bytes as they
      // are, shows one line, each byte that makes no UTF-8 as U+FFFD (HTML drops the NULs).
      // brenfold reads the mark and decodes the text.
      const content = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('Notiz über 日本', 'utf16le')]);
      const shown = variant.args.includes('--legacy')
        ? new TextDecoder('utf-8').decode(content).replace(/\0/g, '')
        : 'Notiz über 日本';
      return [
        { name: 'notes.txt', content, preview: [shown] },
        { name: '日本語.htm', content: Buffer.from('<p>日本語</p>\r\n'), preview: null },
      ];
    },
  },
  { title: 'a sharp s', files: () => [fewText('Straße.txt', ['Straße und Gasse'])] },
];

// brenfold's previews of the commonest documents, in every page's code page: the reader sees
// each text's characters (those the page's code page lacks come as numeric references).
const GERMAN = ['Grüße aus München! Das Wetter ist schön, die Straßen sind voller Menschen.', 'Übermorgen fahren wir nach Köln.'];
const JAPANESE = ['日本語のテキストです。これはテストのためのファイルです。', '二行目もあります。'];
const RUSSIAN = ['Dear reader,', 'This is a short letter.', 'Привет, как дела? Это письмо написано по-русски.', 'Спасибо за внимание.'];
function encodedText(name, charset, lines) {
  const text = lines.map((line) => `${line}\r\n`).join('');
  const utf16le = () => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
  const bytes = {
    'UTF-8': () => Buffer.from(text, 'utf8'),
    'UTF-8 mark': () => Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text, 'utf8')]),
    'UTF-16LE mark': utf16le,
    'UTF-16BE mark': () => utf16le().swap16(),
  }[charset] ?? (() => encode(text, charset));
  return { name, content: bytes(), preview: lines };
}
const ENCODINGS = {
  title: 'the commonest encodings',
  files: () => [
    encodedText('utf-8.txt', 'UTF-8', JAPANESE),
    encodedText('utf-8 with a mark.txt', 'UTF-8 mark', GERMAN),
    encodedText('utf-16le as Notepad saves it.txt', 'UTF-16LE mark', JAPANESE),
    encodedText('utf-16be.txt', 'UTF-16BE mark', GERMAN),
    encodedText('latin-1.txt', 'ISO-8859-1', GERMAN),
    encodedText('shift_jis.txt', 'SHIFT_JIS', JAPANESE),
    encodedText('euc-jp.txt', 'EUC-JP', JAPANESE),
    encodedText('cp1251 with english lines.txt', 'CP1251', RUSSIAN),
  ],
};

const VARIANTS = [
  { title: 'brenfold', args: [] },
  { title: 'brenfold-legacy', args: ['--legacy'] },
];

const failures = [];
let checking = ''; // the page being checked, before each failure
function check(ok, what) {
  if (!ok) failures.push(`${checking}${what}`);
  return ok;
}

// ---------------------------------------------------------------------------------------
// Locale

function charmapOf(locale, env) {
  const result = spawnSync('locale', ['charmap'], {
    env: { ...env, LC_ALL: locale },
    encoding: 'utf8',
  });
  return result.status === 0 ? result.stdout.trim() : null;
}

// The environment in which brenfold-cli runs in that locale. A locale the machine lacks is
// compiled into a private LOCPATH, which needs no root.
export function localeEnvironment(localeCase, scratch) {
  const env = { ...process.env };
  for (const name of Object.keys(env)) {
    if (name.startsWith('LC_') || name === 'LANG' || name === 'LANGUAGE') delete env[name];
  }
  env.LC_ALL = localeCase.locale;
  const charmap = localeCase.charmap ?? localeCase.charset;
  if (charmapOf(localeCase.locale, env) === charmap) return env;
  if (!localeCase.source) fail(`the machine has no locale ${localeCase.locale}`);
  const locpath = path.join(scratch, 'locales');
  fs.mkdirSync(locpath, { recursive: true });
  const made = spawnSync(
    'localedef',
    ['-i', localeCase.source[0], '-f', localeCase.source[1], path.join(locpath, localeCase.locale)],
    { encoding: 'utf8' },
  );
  env.LOCPATH = locpath;
  if (charmapOf(localeCase.locale, env) !== charmap) {
    fail(`could not make locale ${localeCase.locale} (localedef: ${made.stderr || made.error})`);
  }
  return env;
}

function encode(text, charset) {
  if (charset === 'UTF-8') return Buffer.from(text, 'utf8');
  const result = spawnSync('iconv', ['-f', 'UTF-8', '-t', charset], { input: text });
  if (result.status !== 0) fail(`iconv cannot put ${JSON.stringify(text)} into ${charset}`);
  return result.stdout;
}

// The bytes' text in the character set, or null where they are not valid in it.
function decode(bytes, charset) {
  const result = spawnSync('iconv', ['-f', charset, '-t', 'UTF-8'], { input: bytes });
  return result.status === 0 ? result.stdout.toString('utf8') : null;
}

// One name as the page and the found lines read it: as UTF-8 where it is valid UTF-8, else
// in the locale's character set where it is valid there (as ls reads it), else as UTF-8
// with U+FFFD for each byte that makes no character.
export function readsInCodePage(bytes, charset) {
  return charset !== 'UTF-8' && decode(bytes, 'UTF-8') === null && decode(bytes, charset) !== null;
}
function readName(bytes, charset) {
  return readsInCodePage(bytes, charset) ? decode(bytes, charset) : bytes.toString('utf8');
}
// A path so, each of its names by itself.
export function readPath(bytes, charset) {
  const names = [];
  for (let start = 0; start <= bytes.length; ) {
    const slash = bytes.indexOf(0x2f, start);
    const end = slash < 0 ? bytes.length : slash;
    names.push(readName(bytes.subarray(start, end), charset));
    start = end + 1;
  }
  return names.join('/');
}

// ---------------------------------------------------------------------------------------
// Fixture

// An entry of the page: its path below the text folder as bytes, the name the page must
// show in a page of `charset`, and for a .TXT entry the preview lines it must show.
class Entry {
  constructor(relative, { folder = false, content = null, preview = null, charset = 'UTF-8' } = {}) {
    this.relative = Buffer.isBuffer(relative) ? relative : Buffer.from(relative, 'utf8');
    this.folder = folder;
    this.content = content;
    const slash = this.relative.lastIndexOf(0x2f);
    this.name = readPath(this.relative.subarray(slash + 1), charset);
    this.preview = preview;
  }
  get key() {
    return this.relative.toString('latin1');
  }
}

// A page with little text: the files of one folder.
function makeFewFixture(root, files) {
  fs.mkdirSync(root);
  const entries = files.map(({ name, content, preview }) => new Entry(name, { content, preview }));
  for (const entry of entries) fs.writeFileSync(Buffer.concat([Buffer.from(`${root}/`), entry.relative]), entry.content);
  return entries;
}

// The few-names pages of a locale: in UTF-8 all of FEW_NAMES from both builds, elsewhere
// the locale's own letters from brenfold (the legacy build writes the UTF-8 names of these
// fixtures as bytes, which are not the locale's letters).
function fewPages(localeCase) {
  const own = {
    title: "the locale's own letters",
    files: () =>
      localeCase.few.map((name) => ({ name, content: Buffer.from('x\r\n'), preview: /\.txt$/.test(name) ? ['x'] : null })),
  };
  const encodings = { fixture: ENCODINGS, variant: VARIANTS[0] };
  if (localeCase.charset !== 'UTF-8') return [{ fixture: own, variant: VARIANTS[0] }, encodings];
  return [...[own, ...FEW_NAMES].flatMap((fixture) => VARIANTS.map((variant) => ({ fixture, variant }))), encodings];
}

export function makeFixture(root, localeCase) {
  const entries = [];
  const text = (relative, lines, { raw = null, preview = lines } = {}) => {
    const isTxt = /\.txt$/i.test(relative);
    const content = raw ?? encode(lines.map((line) => `${line}\r\n`).join(''), localeCase.charset);
    entries.push(new Entry(relative, { content, preview: isTxt ? preview : null, charset: localeCase.charset }));
  };
  const plain = (relative) => text(relative, [`the text of entry ${entries.length}`]);

  // Names that mean something in HTML or in addresses.
  for (const name of [
    'plain.txt',
    'with space.txt',
    ' leading space.htm',
    'trailing space .txt',
    'two  spaces.html',
    'amp & amp.txt',
    'less < more >.htm',
    'quote ".txt',
    "apostrophe ' .txt",
    '100% sure.txt',
    '%41%2F%2e%2e.txt',
    'hash #1.txt',
    'what?.txt',
    'what?a=1#b.htm',
    'back\\slash.txt',
    'tab\there.htm',
    'semi;colon=eq,comma+plus@at$dollar!.txt',
    'colon:name.txt',
    '&amp;.htm',
    '&#65;&lt;.HTM',
    '[brackets]{braces}|pipe^caret`tick~.txt',
    '.hidden.txt',
    '..two dots.txt',
  ]) {
    plain(name);
  }
  // Letters beyond ASCII; some of them the non-UTF-8 code pages cannot hold.
  for (const name of [
    '日本語のメモ.txt',
    'café crème.txt',
    'Ünïcödé.HTML',
    'cafe\u0301 decomposed.txt',
    '📄 emoji.txt',
    '€ euro.mht',
    'ÿ ß end.htm',
    'ｶﾀｶﾅ 全角ＡＢＣ.txt',
    // Signs that Japanese code pages hold in one form and not the other (〜 U+301C and
    // ～ U+FF5E, − and －, ...).
    '波〜ダッシュ−‖¢£¬～－∥￠￡￢ ¥ ‾.txt',
    // Invisible characters, which some code pages' tables map to no bytes, and the same
    // name without them.
    'invisible a\u200bb \u202e\u2066\u2069\u200f\ufeff.txt',
    'invisible ab .txt',
  ]) {
    plain(name);
  }
  // Controls: C1 ones, which a non-UTF-8 page cannot hold, and line breaks, which HTML
  // parsers rewrite.
  for (const name of ['c1 \u0085 \u0096 \u0081 controls.txt', 'cr\rin name.txt', 'lf\nin name.txt']) {
    plain(name);
  }
  // Names that are not UTF-8 at all (Latin-1 and EUC-JP bytes, a folder too): their links
  // must still lead to them, and in a locale of their own character set they show as its
  // characters.
  text(Buffer.concat([Buffer.from('caf'), Buffer.from([0xe9]), Buffer.from(' latin1 bytes.txt')]), [
    'named in Latin-1',
  ]);
  const eucJp = encode('日本', 'EUC-JP');
  text(Buffer.concat([eucJp, Buffer.from(' euc-jp bytes.txt')]), ['named in EUC-JP']);
  text(Buffer.concat([Buffer.from('euc-jp '), eucJp, Buffer.from('/inside.htm')]), ['in an EUC-JP folder']);
  // Names that would run script if they reached the page as markup.
  plain('<img src=x onerror="window.fromName=1">.txt');
  plain('"><svg onload="window.fromName=2">.htm');
  plain("' onmouseover='window.fromName=3' autofocus onfocus='window.fromName=4' x='.htm");

  // Contents that are markup.
  text('markup.TXT', ['<b>bold</b> & <i>italic</i>', '&amp; stays &amp; and &lt;b&gt;']);
  text('script.TXT', [
    '<script>window.fromText = 1</script>',
    '<img src=x onerror="window.fromText = 2">',
    '</p></li></ul><script>window.fromText = 3</script>',
  ]);
  text('entities.txt', ['&copy &#65; &#x42; &quot;quoted&quot; "really"']);
  text('local letters.txt', [localeCase.holds, `  indented ${localeCase.holds}\ttab  `]);
  // The preview rules, in their simple cases.
  text('five lines.txt', ['L1', 'L2', 'L3', 'L4', 'L5'], { preview: ['L1', 'L2', 'L3', 'L4'] });
  text('paragraph.txt', ['first', 'second', '', 'after the gap'], { preview: ['first', 'second'] });
  text('lf only.txt', [], { raw: Buffer.from('one\n\nthree\n'), preview: ['one', '', 'three'] });
  text('empty.txt', [], { raw: Buffer.alloc(0), preview: [] });

  // Folders: one named like a .txt file (listed, size 0, an empty preview), awkward ones.
  entries.push(new Entry('notes.txt', { folder: true, preview: [] }));
  text('notes.txt/inner.TXT', ['inside a folder named like a file']);
  text('sub dir & co/deeper #/deep?.txt', ['deep down']);
  text('sub dir & co/100%/x.htm', ['percent folder']);
  text('日本/ファイル.txt', ['in a Japanese folder']);
  text('.dot folder/seen.txt', ['hidden folders are listed']);

  // A few hundred entries.
  for (let i = 0; i < 320; ++i) {
    const folder = `bulk/group ${String(i % 16).padStart(2, '0')}`;
    const stem = `entry ${String(i).padStart(3, '0')} & <${i}> #${i}`;
    if (i % 2 === 0) text(`${folder}/${stem}.txt`, [`line one of ${i}`, `<line two of ${i}>`]);
    else text(`${folder}/${stem}.htm`, [`<p>${i}</p>`]);
  }

  for (const entry of entries) {
    const target = Buffer.concat([Buffer.from(`${root}/`), entry.relative]);
    fs.mkdirSync(parentOf(target), { recursive: true });
    if (entry.folder) fs.mkdirSync(target, { recursive: true });
    else fs.writeFileSync(target, entry.content);
  }
  // Files the page must not list.
  fs.writeFileSync(path.join(root, 'skip.doc'), 'not wanted');
  fs.writeFileSync(path.join(root, 'no extension'), 'not wanted');
  fs.writeFileSync(path.join(root, 'bulk', 'MSTEXT.HTM'), 'an old page');
  return entries;
}

export function parentOf(bytes) {
  return bytes.subarray(0, bytes.lastIndexOf(0x2f));
}

// ---------------------------------------------------------------------------------------
// What the browser shows

// Runs in the page: every list item as the DOM has it.
export function readPage() {
  const items = [...document.querySelectorAll('body > ul > li')].map((li) => {
    const elements = [...li.children];
    const link = elements[0]?.tagName === 'A' ? elements[0] : null;
    const preview = elements.find((e) => e.tagName === 'P') ?? null;
    // The preview as text, a <br> as a NUL (which no text node can hold).
    const previewText = preview
      ? [...preview.childNodes].map((n) => (n.nodeName === 'BR' ? '\0' : n.nodeType === 3 ? n.data : `<${n.nodeName}>`)).join('')
      : null;
    return {
      tags: elements.map((e) => e.tagName + (e.className ? `.${e.className}` : '')).join(' '),
      href: link?.href ?? null,
      rawHref: link?.getAttribute('href') ?? null,
      linkAttributes: link ? link.getAttributeNames().join(' ') : '',
      linkChildren: link ? link.children.length : 0,
      shown: link?.textContent ?? null,
      after: link?.nextSibling?.nodeType === 3 ? link.nextSibling.data : null,
      preview: previewText,
      previewChildren: preview ? [...preview.children].map((e) => e.tagName).join(' ') : '',
    };
  });
  const tags = [...new Set([...document.querySelectorAll('*')].map((e) => e.tagName.toLowerCase()))];
  return {
    charset: document.characterSet,
    title: document.title,
    heading: document.querySelector('h1')?.textContent ?? null,
    tags,
    items,
    flags: { fromName: window.fromName ?? null, fromText: window.fromText ?? null },
  };
}

// A file: URL's path as the bytes it names.
export function pathBytes(url) {
  const bytes = [];
  const text = url.pathname;
  for (let i = 0; i < text.length; ) {
    if (text[i] === '%' && /^[0-9A-Fa-f]{2}$/.test(text.slice(i + 1, i + 3))) {
      bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
      i += 3;
    } else {
      const c = String.fromCodePoint(text.codePointAt(i));
      bytes.push(...Buffer.from(c, 'utf8'));
      i += c.length;
    }
  }
  return Buffer.from(bytes);
}

// HTML reads a reference to a C1 control as the windows-1252 letter of that byte, and no
// page but a UTF-8 one can hold the control itself: a non-UTF-8 page shows these letters.
// (Node's own TextDecoder reads windows-1252 as ISO-8859-1, hence the table.)
const WINDOWS_1252_C1 = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039,
  0x152, 0x8d, 0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
  0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178,
];
export function asHtmlReads(c1) {
  return String.fromCodePoint(WINDOWS_1252_C1[c1.charCodeAt(0) - 0x80]);
}

function previewAsDom(lines) {
  // The line after <p class="prev"> and the line before </p> leave their line breaks.
  return `\n${lines.map((line) => `${line}\0`).join('')}\n`;
}

export function sizeOf(target) {
  const stat = fs.statSync(target);
  return stat.isDirectory() ? 0 : stat.size;
}

// The page's first lines as written: the head opens by naming the page's character set.
function checkHead(pagePath, localeCase) {
  const lines = fs.readFileSync(pagePath).toString('latin1').split('\r\n');
  const expected = [
    '<html>',
    '<head>',
    `<meta http-equiv="Content-Type" content="text/html; charset=${localeCase.charset}">`,
    '<title>TEXT File index</title>',
  ];
  check(
    expected.every((line, i) => lines[i] === line),
    `the page begins ${JSON.stringify(lines.slice(0, 4))}, not ${JSON.stringify(expected)}`,
  );
  check(lines[22] === '<ul type="square">', `line 23 is ${JSON.stringify(lines[22])}, not the list's opening`);
}

function checkPage(page, entries, root, localeCase) {
  check(page.charset === localeCase.decoded, `the page decodes as ${page.charset}, not ${localeCase.decoded}`);
  check(page.title === 'TEXT File index', `title ${JSON.stringify(page.title)}`);
  check(page.heading === 'TEXT File Index.', `heading ${JSON.stringify(page.heading)}`);
  const expectedTags = new Set(['html', 'head', 'meta', 'title', 'style', 'body', 'h1', 'ul', 'li', 'a', 'p', 'br']);
  const extra = page.tags.filter((tag) => !expectedTags.has(tag));
  check(extra.length === 0, `elements that names or contents made: ${extra.join(' ')}`);
  check(page.flags.fromName === null, `a script from a file name ran (${page.flags.fromName})`);
  check(page.flags.fromText === null, `a script from a file's text ran (${page.flags.fromText})`);
  check(page.items.length === entries.length, `${page.items.length} list items for ${entries.length} entries`);

  const rootBytes = Buffer.from(`${root}/`);
  const unlinked = new Map(entries.map((entry) => [entry.key, entry]));
  for (const item of page.items) {
    const label = `link ${JSON.stringify(item.rawHref)}`;
    if (!check(item.href !== null, `a list item without a link: ${item.tags}`)) continue;
    const url = new URL(item.href);
    check(url.protocol === 'file:' && url.search === '' && url.hash === '', `${label} resolves to ${item.href}`);
    check(item.linkAttributes === 'href' && item.linkChildren === 0, `${label} has markup: ${item.linkAttributes}`);
    // So that it leads to its file in whatever character set the page is read.
    check(/^[\x20-\x7e]*$/.test(item.rawHref), `${label} holds more than printable ASCII`);
    const target = pathBytes(url);
    const relative = target.subarray(0, rootBytes.length).equals(rootBytes)
      ? target.subarray(rootBytes.length)
      : null;
    const entry = relative && unlinked.get(relative.toString('latin1'));
    if (!check(entry, `${label} resolves to ${item.href}, which is no entry of the tree`)) continue;
    unlinked.delete(entry.key);
    check(fs.existsSync(target), `${label} names ${target.toString('utf8')}, which does not exist`);
    const what = `entry ${JSON.stringify(entry.relative.toString('utf8'))}`;
    const name = localeCase.charset === 'UTF-8' ? entry.name : entry.name.replace(/[\u0080-\u009f]/g, asHtmlReads);
    check(item.shown === ` ${name} `, `${what} shows the name ${JSON.stringify(item.shown)}`);
    const size = ` -- size = ${sizeOf(target)}Byte\n`;
    check(item.after === size, `${what} ends in ${JSON.stringify(item.after)}, not ${JSON.stringify(size)}`);
    if (entry.preview === null) {
      check(item.tags === 'A', `${what} has the elements ${item.tags}`);
    } else {
      check(item.tags === 'A P.prev', `${what} has the elements ${item.tags}`);
      const expected = previewAsDom(entry.preview);
      check(
        item.preview === expected && /^(BR ?)*$/.test(item.previewChildren),
        `${what} previews ${JSON.stringify(item.preview)}, not ${JSON.stringify(expected)}`,
      );
    }
  }
  for (const entry of unlinked.values()) {
    check(false, `no link leads to ${JSON.stringify(entry.relative.toString('utf8'))}`);
  }
}

// ---------------------------------------------------------------------------------------

async function main() {
  const [cli, localeName] = process.argv.slice(2);
  const localeCase = LOCALES[localeName];
  if (!cli || !localeCase) fail(`usage: node classic_page_test.mjs BRENFOLD_CLI ${Object.keys(LOCALES).join('|')}`);
  const chromium = findChromium();
  if (!chromium) {
    skip(process.env.BRENFOLD_CHROMIUM
      ? `BRENFOLD_CHROMIUM names ${process.env.BRENFOLD_CHROMIUM}, which does not exist`
      : 'no chromium on PATH (./test.sh installs Debian\'s chromium package)');
  }

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `brenfold-browser-${localeName}-`));
  try {
    const env = localeEnvironment(localeCase, scratch);
    const root = path.join(scratch, 'texts');
    fs.mkdirSync(root);
    const entries = makeFixture(root, localeCase);
    const few = fewPages(localeCase).map(({ fixture, variant }, i) => {
      const folder = path.join(scratch, `few ${i}`);
      return { label: `${fixture.title}, ${variant.title}: `, variant, folder, entries: makeFewFixture(folder, fixture.files(variant)) };
    });

    // The page goes next to the texts, where its relative links lead.
    for (const { folder, args } of [{ folder: root, args: [] }, ...few.map((f) => ({ folder: f.folder, args: f.variant.args }))]) {
      const run = spawnSync(cli, [...args, folder, folder], { env, encoding: 'latin1' });
      if (run.status !== 0) fail(`brenfold-cli: ${run.error ?? `exit ${run.status ?? run.signal}`}: ${run.stderr}`);
      if (folder !== root) continue;
      // A found line of a name in the locale's own character set is its bytes, as ls
      // prints it.
      const lines = new Set(run.stdout.split('\n'));
      for (const entry of entries) {
        const line = `/${entry.key}`;
        const own = entry.relative.toString('latin1').split('/').some((name) => readsInCodePage(Buffer.from(name, 'latin1'), localeCase.charset));
        if (own) check(lines.has(line), `the found lines lack ${JSON.stringify(line)}`);
      }
    }

    let browser;
    try {
      browser = await Browser.launch(chromium);
    } catch (error) {
      skip(`chromium (${chromium}) cannot start: ${error.message}`);
    }
    try {
      const tab = await browser.newPage();

      // Control: a page that does run a script sets the flag this test looks for.
      const control = path.join(scratch, 'control.htm');
      fs.writeFileSync(control, '<html><body><script>window.fromText = 1</script></body></html>');
      await tab.goto(`file://${control}`);
      if ((await tab.evaluate(readPage)).flags.fromText !== 1) fail('scripts do not run in this browser');

      const open = async (folder) => {
        await tab.goto(new URL(`file://${path.join(folder, 'mstext.htm')}`).href);
        // Let error and load handlers of anything the page might have made run.
        await tab.settle();
        return tab.evaluate(readPage);
      };
      const page = await open(root);
      checkHead(path.join(root, 'mstext.htm'), localeCase);
      checkPage(page, entries, root, localeCase);
      console.log(`${localeName}: ${page.items.length} entries, page decoded as ${page.charset}`);
      for (const { label, folder, entries: fewEntries } of few) {
        checking = label;
        const small = await open(folder);
        checkHead(path.join(folder, 'mstext.htm'), localeCase);
        checkPage(small, fewEntries, folder, localeCase);
        console.log(`${localeName}: ${label}${small.items.length} entries, decoded as ${small.charset}`);
      }
      checking = '';
    } finally {
      await browser.close();
    }
  } finally {
    removeScratch(scratch, failures);
  }

  reportFailures(failures);
}

// The searchable page's test builds on this one's fixture and reading of the page.
if (path.resolve(process.argv[1] ?? '') === fileURLToPath(import.meta.url)) runTest(main);
