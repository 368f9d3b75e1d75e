// The searchable index page. The entries stand in the data blocks #folders and .entries
// (their layout is described in searchable_page.h); this script reads them as they are
// needed, shows only the rows on screen and filters them as one types. Names, folders and
// previews are data: they reach the page as text (textContent), never as markup. The
// search's fold (foldText) comes before this script.
'use strict';

(() => {
  // A row's height follows the reader's font size: measured once the style applies.
  let rowHeight = 52; // px
  // Browsers cap how tall an element may be; a longer list scrolls in proportion.
  const MAX_SCROLL_HEIGHT = 4000000;

  const search = document.getElementById('search');
  const count = document.getElementById('count');
  const sortBox = document.getElementById('sort');
  const list = document.getElementById('list');
  const rows = document.getElementById('rows');
  const filterButton = document.getElementById('filter');
  // Without the script they stay hidden, since they could do nothing.
  document.getElementById('tools').hidden = false;
  list.hidden = false;

  // --- Reading the data ---------------------------------------------------------------

  // Fields are page text: & < > " as entities, other characters as numeric references.
  // They read as HTML reads them, C1 controls as windows-1252 letters included.
  const C1 = [
    0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039,
    0x152, 0x8d, 0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178,
  ];
  const ENTITIES = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"' };
  const REFERENCE = /&(?:amp|lt|gt|quot|#([0-9]+));/g;

  function character(code) {
    if (code === 0) return ''; // HTML drops a NUL from text
    if (code >= 0x80 && code <= 0x9f) return String.fromCodePoint(C1[code - 0x80]);
    if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return '\ufffd';
    return String.fromCodePoint(code);
  }

  function decode(text) {
    if (text.indexOf('&') < 0) return text;
    return text.replace(REFERENCE, (match, code) =>
      code === undefined ? ENTITIES[match] : character(Number(code)));
  }

  // The first line counts the folders and the entries and tells how many entries a block
  // holds; a line a folder follows.
  const folderData = document.getElementById('folders').textContent;
  const folderLines = folderData.split('\n').filter((line) => line !== '');
  const [folderCount, entryCount, perBlock] = folderLines[0].split('\t').map(Number);
  const folderNames = [];
  const folderAddresses = [];
  for (let i = 1; i <= folderCount; ++i) {
    const [shown, address] = folderLines[i].split('\t');
    folderNames.push(decode(shown));
    folderAddresses.push(decode(address));
  }
  const blockElements = document.getElementsByClassName('entries');
  const blockCount = Math.ceil(entryCount / perBlock);

  // A block's text, read once. One too long for the browser to hold as a string is lost:
  // its entries say so, and so does the count.
  const blockTexts = new Array(blockCount);
  let lostEntries = 0;
  function blockText(block) {
    if (blockTexts[block] === undefined) {
      try {
        blockTexts[block] = blockElements[block].textContent;
      } catch {
        blockTexts[block] = null;
        lostEntries += Math.min(perBlock, entryCount - block * perBlock);
      }
    }
    return blockTexts[block];
  }

  // Each entry's line in its block and its numbers, a block at a time as needed: the first
  // rows show before the rest of the data has been looked at.
  const starts = new Uint32Array(entryCount);
  const folderOf = new Uint32Array(entryCount);
  const sizes = new Float64Array(entryCount); // NaN: unknown
  const times = new Float64Array(entryCount); // seconds since 1970 UTC; NaN: unknown
  const indexed = new Uint8Array(blockCount);
  let blocksIndexed = 0;
  const number = (text) => (text === '' ? NaN : parseInt(text, 36));
  function indexBlock(block) {
    if (indexed[block]) return;
    indexed[block] = 1;
    ++blocksIndexed;
    const first = block * perBlock;
    const end = Math.min(first + perBlock, entryCount);
    const text = blockText(block);
    if (text === null) {
      sizes.fill(NaN, first, end);
      times.fill(NaN, first, end);
      return;
    }
    let at = text.charCodeAt(0) === 10 ? 1 : 0;
    let folder = 0;
    for (let i = first; i < end; ++i) {
      starts[i] = at;
      let tab = text.indexOf('\t', at);
      if (tab > at) folder = Number(text.slice(at, tab));
      folderOf[i] = folder;
      const sizeEnd = text.indexOf('\t', tab + 1);
      sizes[i] = number(text.slice(tab + 1, sizeEnd));
      const timeEnd = text.indexOf('\t', sizeEnd + 1);
      times[i] = number(text.slice(sizeEnd + 1, timeEnd));
      at = text.indexOf('\n', timeEnd) + 1;
    }
  }
  const blockOf = (index) => Math.floor(index / perBlock);
  function indexAll() {
    for (let block = 0; block < blockCount; ++block) indexBlock(block);
  }

  // One entry's fields: folder number, size, time, link address, name and preview lines.
  function entry(index) {
    const block = blockOf(index);
    indexBlock(block);
    const text = blockText(block);
    if (text === null) {
      return { folder: 0, size: NaN, time: NaN, address: null, name: '', preview: [], lost: true };
    }
    const end = text.indexOf('\n', starts[index]);
    const fields = text.slice(starts[index], end < 0 ? text.length : end).replace(/\r$/, '').split('\t');
    const name = decode(fields[4]);
    return {
      folder: folderOf[index],
      size: sizes[index],
      time: times[index],
      address: folderAddresses[folderOf[index]] + (fields[3] === '' ? name : decode(fields[3])),
      name,
      preview: fields.slice(5, -1).map(decode),
      lost: false,
    };
  }

  // --- Searching ------------------------------------------------------------------------

  // The search's fold (foldText): case, width, compatibility forms and the accents of
  // Latin, Greek and Cyrillic letters do not count.
  const fold = foldText;
  // Data folded as it stands, its tabs and line ends kept: a control character, which
  // nobody types, becomes a space; a NUL, which shows as nothing, is nothing.
  function foldData(text) {
    return fold(text.replace(REFERENCE, (match, code) => {
      if (code === undefined) return ENTITIES[match];
      const number = Number(code);
      if (number === 0) return '';
      return number < 0x20 || number === 0x7f ? ' ' : character(number);
    }));
  }

  // The searchable text a block at a time: each the folded names and previews of its
  // entries, a line an entry, and where each line begins in it.
  const parts = [];
  let foldedFolders = null;
  // The folded folders, a line each in one text, made with the first part.
  let folderText = null;
  let folderStarts = null;
  function foldFolders() {
    if (foldedFolders !== null) return;
    foldedFolders = folderNames.map(fold);
    folderText = `${foldedFolders.join('\n')}\n`;
    folderStarts = new Uint32Array(folderCount + 1);
    for (let f = 0, at = 0; f < folderCount; ++f) {
      at = folderText.indexOf('\n', at) + 1;
      folderStarts[f + 1] = at;
    }
  }
  function foldPart() {
    foldFolders();
    const block = parts.length;
    const first = block * perBlock;
    const end = Math.min(first + perBlock, entryCount);
    indexBlock(block);
    const text = blockText(block);
    // Of each line only the name and the preview count: they follow its fourth tab.
    const pieces = new Array(end - first);
    for (let i = first; i < end; ++i) {
      if (text === null) {
        pieces[i - first] = '\n';
        continue;
      }
      let from = starts[i];
      for (let tabs = 0; tabs < 4; ++tabs) from = text.indexOf('\t', from) + 1;
      pieces[i - first] = text.slice(from, text.indexOf('\n', from) + 1 || text.length) ;
    }
    let folded = foldData(pieces.join(''));
    if (!folded.endsWith('\n')) folded += '\n';
    const lineStarts = new Uint32Array(end - first + 1);
    for (let i = 0, at = 0; i < end - first; ++i) {
      at = folded.indexOf('\n', at) + 1;
      lineStarts[i + 1] = at;
    }
    parts.push({ first, text: folded, lineStarts });
  }
  const allFolded = () => parts.length >= blockCount && foldedFolders !== null;

  // One mark an entry, reused from search to search.
  let marks = null;
  function clearedMarks() {
    if (marks === null) marks = new Uint8Array(entryCount);
    else marks.fill(0);
    return marks;
  }
  function markedEntries(marked, within) {
    const list = new Uint32Array(within.length);
    let n = 0;
    for (const i of within) if (marked[i]) list[n++] = i;
    return list.subarray(0, n);
  }

  // Those of one block's entries whose name, folder or preview holds the word, in found
  // order: one pass over its part of the search's text.
  function scan(block, word, inFolder) {
    const { first, text, lineStarts } = parts[block];
    const end = first + lineStarts.length - 1;
    const marked = new Uint8Array(end - first);
    if (inFolder.includes(1)) {
      for (let i = first; i < end; ++i) if (inFolder[folderOf[i]]) marked[i - first] = 1;
    }
    let line = 0;
    for (let at = text.indexOf(word); at >= 0; at = text.indexOf(word, lineStarts[line + 1])) {
      while (lineStarts[line + 1] <= at) ++line;
      marked[line] = 1;
    }
    const found = new Uint32Array(end - first);
    let n = 0;
    for (let i = 0; i < marked.length; ++i) if (marked[i]) found[n++] = first + i;
    return found.subarray(0, n);
  }

  // Those of `candidates` (in found order) whose name, folder or preview holds the word.
  // The text is searched from candidate to candidate, never twice: where the word's next
  // place lies past a candidate's line, that line does not hold it.
  function narrow(candidates, word, inFolder) {
    const kept = new Uint32Array(candidates.length);
    let n = 0;
    let part = null;
    let next = -1; // the word's first place at or after the last line looked at
    for (const index of candidates) {
      if (inFolder[folderOf[index]]) {
        kept[n++] = index;
        continue;
      }
      if (part === null || index < part.first || index - part.first >= part.lineStarts.length - 1) {
        part = parts[blockOf(index)];
        next = -1;
      }
      const line = index - part.first;
      const start = part.lineStarts[line];
      if (next < start) {
        next = part.text.indexOf(word, start);
        if (next < 0) next = Infinity;
      }
      if (next < part.lineStarts[line + 1]) kept[n++] = index;
    }
    return kept.subarray(0, n);
  }

  // Which folders' paths hold the word (1 each): one pass over them all, a line a folder.
  function foldersHolding(word) {
    const holding = new Uint8Array(folderCount);
    let line = 0;
    for (let at = folderText.indexOf(word); at >= 0; at = folderText.indexOf(word, folderStarts[line + 1])) {
      while (folderStarts[line + 1] <= at) ++line;
      holding[line] = 1;
    }
    return holding;
  }

  // A search of the entries whose name, folder or preview holds every word, made a block
  // at a time in found order, so that the first rows can show before the rest is searched.
  // The longest word goes first through a pass over a block's text; the others only narrow
  // down the entries found. A block the last search went through is only narrowed down
  // where this search's words hold the last one's.
  let last = null;
  function startSearch(searchWords) {
    foldFolders();
    const words = [...searchWords].sort((a, b) => b.length - a.length);
    const previous = last !== null && last.words.every((old) => words.some((word) => word.includes(old))) ? last : null;
    const job = {
      id: (last?.id ?? 0) + 1,
      words,
      inFolder: new Map(words.map((word) => [word, foldersHolding(word)])),
      previous,
      found: new Array(blockCount), // each block's matches, once searched
      searched: 0, // blocks searched, from the first
    };
    last = job;
    return job;
  }
  // Searches the job's next block, of those made searchable so far; false when none is left.
  function searchBlock(job) {
    const block = job.searched;
    if (block >= parts.length) return false;
    let candidates = null;
    let checked = [];
    // The nearest earlier search that went through this block (each holds the next one's
    // words).
    let earlier = job.previous;
    while (earlier !== null && earlier.found[block] === undefined) earlier = earlier.previous;
    if (earlier !== null) {
      candidates = earlier.found[block];
      checked = earlier.words; // every candidate holds these already
    }
    for (const word of job.words) {
      if (checked.includes(word)) continue;
      const inFolder = job.inFolder.get(word);
      candidates = candidates === null ? scan(block, word, inFolder) : narrow(candidates, word, inFolder);
    }
    job.found[block] = candidates;
    ++job.searched;
    if (job.searched === blockCount) job.previous = null; // no longer needed
    return true;
  }
  // The entries the job found so far, in found order.
  function jobMatches(job) {
    let n = 0;
    for (let block = 0; block < job.searched; ++block) n += job.found[block].length;
    const matches = new Uint32Array(n);
    n = 0;
    for (let block = 0; block < job.searched; ++block) {
      matches.set(job.found[block], n);
      n += job.found[block].length;
    }
    return matches;
  }

  // --- Sorting --------------------------------------------------------------------------

  // Stable orders by a number an entry, unknown numbers last: a radix sort of the known
  // ones, 16 bits a pass, as found within ties. `bias` makes the numbers no less than 0.
  function orderBy(values, descending, bias) {
    indexAll();
    const known = [];
    const unknown = [];
    for (let i = 0; i < entryCount; ++i) (Number.isNaN(values[i]) ? unknown : known).push(i);
    let from = Uint32Array.from(known);
    let to = new Uint32Array(from.length);
    const high = new Uint32Array(entryCount);
    const low = new Uint32Array(entryCount);
    for (const i of from) {
      const value = values[i] + bias;
      const upper = Math.floor(value / 4294967296);
      high[i] = descending ? 0x1fffff - upper : upper;
      low[i] = descending ? 0xffffffff - (value - upper * 4294967296) : value - upper * 4294967296;
    }
    const buckets = new Uint32Array(65537);
    for (const [words, shift] of [[low, 0], [low, 16], [high, 0], [high, 16]]) {
      buckets.fill(0);
      for (const i of from) ++buckets[((words[i] >>> shift) & 0xffff) + 1];
      // A pass whose digits are all alike changes nothing.
      if (buckets.some((n) => n === from.length)) continue;
      for (let d = 1; d <= 65536; ++d) buckets[d] += buckets[d - 1];
      for (const i of from) to[buckets[(words[i] >>> shift) & 0xffff]++] = i;
      [from, to] = [to, from];
    }
    const order = new Uint32Array(entryCount);
    order.set(from);
    order.set(unknown, from.length);
    return order;
  }

  const orders = new Map();
  function order(key) {
    if (orders.has(key)) return orders.get(key);
    let indices;
    if (key === 'name') {
      // The core ranked the names (#ranks, base 36, spaces and line ends between them):
      // each entry's rank is its place.
      const text = document.getElementById('ranks').textContent;
      indices = new Uint32Array(entryCount);
      let entry = 0;
      let rank = 0;
      let digits = 0;
      for (let at = 0; at <= text.length; ++at) {
        const code = at < text.length ? text.charCodeAt(at) : 32;
        if (code >= 48 && code <= 57) {
          rank = rank * 36 + code - 48;
          ++digits;
        } else if (code >= 97 && code <= 122) {
          rank = rank * 36 + code - 87;
          ++digits;
        } else if (digits > 0) {
          if (entry < entryCount) indices[rank] = entry++;
          rank = 0;
          digits = 0;
        }
      }
    } else if (key === 'size' || key === 'size-down') {
      indices = orderBy(sizes, key === 'size-down', 0);
    } else if (key === 'date' || key === 'date-down') {
      indices = orderBy(times, key === 'date-down', 2 ** 40);
    } else {
      indices = new Uint32Array(entryCount);
      for (let i = 0; i < entryCount; ++i) indices[i] = i;
    }
    orders.set(key, indices);
    return indices;
  }

  // --- The list -------------------------------------------------------------------------

  let shown = null; // the entries shown, in order; null: all, in the chosen order
  let shownCount = entryCount;
  let shownSearch = ''; // the search box's text that `shown` is for
  let selected = 0;
  // The chosen row's cell that Left and Right move to (0 the name, 1 the size and so on);
  // -1: the row itself.
  let column = -1;
  const FOLDER_CELL = 3;
  let sortKey = 'found';
  const entryAt = (row) => (shown === null ? (sortKey === 'found' ? row : order(sortKey)[row]) : shown[row]);

  function showCount() {
    const files = (n) => `${n.toLocaleString()} ${n === 1 ? 'file' : 'files'}`;
    let text = shown === null ? files(entryCount) : `${shownCount.toLocaleString()} of ${files(entryCount)}`;
    if (shown !== null && shownCount === 0) text = `No file matches (of ${files(entryCount)})`;
    // A search while the entries are still being made searchable goes on when they are.
    if (shown !== null && (!allFolded() || running !== null)) text += ', searching\u2026';
    else if (shown !== null && textSearch?.pending()) text += ', searching the text\u2026';
    if (lostEntries > 0) {
      text += `; ${lostEntries.toLocaleString()} ${lostEntries === 1 ? 'entry is' : 'entries are'} too big for this browser to show`;
    }
    count.textContent = text;
  }

  // Sizes in units of 1,000 and dates as the reader's locale writes them.
  const UNITS = ['byte', 'kilobyte', 'megabyte', 'gigabyte', 'terabyte', 'petabyte'];
  const sizeFormats = UNITS.map((unit) => new Intl.NumberFormat(undefined, {
    style: 'unit', unit, unitDisplay: unit === 'byte' ? 'long' : 'short', maximumFractionDigits: unit === 'byte' ? 0 : 1,
  }));
  const bytesFormat = new Intl.NumberFormat(undefined, { style: 'unit', unit: 'byte', unitDisplay: 'long' });
  function readableSize(bytes) {
    let unit = 0;
    let value = bytes;
    while (value >= 999.95 && unit < UNITS.length - 1) {
      value /= 1000;
      ++unit;
    }
    return sizeFormats[unit].format(value);
  }
  const dateFormat = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'short' });

  const pool = [];
  // A row of the grid: the name's link (cut in the middle, so that its extension stays in
  // view), size, date, the folder (a button that narrows the list to it) and the preview.
  function makeRow() {
    const row = document.createElement('div');
    row.className = 'row';
    row.setAttribute('role', 'row');
    row.id = `row-${pool.length}`;
    row.style.height = `${rowHeight}px`;
    const cell = (element, className) => {
      element.className = className;
      element.setAttribute('role', 'gridcell');
      return element;
    };
    const head = document.createElement('div');
    head.className = 'head';
    const nameCell = cell(document.createElement('span'), 'name-cell');
    const link = document.createElement('a');
    link.className = 'name';
    link.tabIndex = -1;
    const nameStart = document.createElement('span');
    nameStart.className = 'start';
    const nameEnd = document.createElement('span');
    nameEnd.className = 'end';
    link.append(nameStart, nameEnd);
    nameCell.append(link);
    const size = cell(document.createElement('span'), 'size');
    const dateCell = cell(document.createElement('span'), 'date-cell');
    const date = document.createElement('time');
    date.className = 'date';
    dateCell.append(date);
    const folderCell = cell(document.createElement('span'), 'folder-cell');
    const folder = document.createElement('button');
    folder.type = 'button';
    folder.className = 'folder';
    folder.tabIndex = -1;
    folderCell.append(folder);
    const preview = cell(document.createElement('div'), 'preview');
    head.append(nameCell, size, dateCell, folderCell);
    row.append(head, preview);
    rows.append(row);
    const cells = [nameCell, size, dateCell, folderCell, preview]; // FOLDER_CELL: 3
    cells.forEach((element, i) => {
      element.id = `${row.id}-${i}`;
    });
    return { row, cells, link, nameStart, nameEnd, size, date, folder, preview, index: -1 };
  }

  // The words searched for, marked where they stand in a text: `element` gets the text
  // as text nodes and <mark> elements holding text, never markup.
  let markWords = [];
  const PLAIN = /^[\x01-\x7f]*$/;
  function rangesOf(text) {
    if (markWords.length === 0 || text === '') return [];
    const ranges = [];
    if (PLAIN.test(text)) {
      // ASCII folds a character to a character, in place.
      const folded = text.toLowerCase();
      for (const word of markWords) {
        for (let at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + 1)) ranges.push([at, at + word.length]);
      }
      return mergedRanges(ranges);
    }
    // Folded a character at a time, each folded character knowing where it came from.
    let folded = '';
    const from = [];
    const to = [];
    for (let i = 0; i < text.length;) {
      const next = i + (text.codePointAt(i) > 0xffff ? 2 : 1);
      const piece = fold(text.slice(i, next));
      for (let k = 0; k < piece.length; ++k) {
        from.push(i);
        to.push(next);
      }
      folded += piece;
      i = next;
    }
    for (const word of markWords) {
      for (let at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + 1)) {
        ranges.push([from[at], to[at + word.length - 1]]);
      }
    }
    return mergedRanges(ranges);
  }
  function mergedRanges(ranges) {
    ranges.sort((a, b) => a[0] - b[0]);
    const merged = [];
    for (const range of ranges) {
      const lastRange = merged[merged.length - 1];
      if (lastRange !== undefined && range[0] <= lastRange[1]) lastRange[1] = Math.max(lastRange[1], range[1]);
      else merged.push([...range]);
    }
    return merged;
  }
  // Fills `element` with text[begin, end) and its part of the marked ranges.
  function setMarked(element, text, ranges, begin = 0, end = text.length) {
    element.textContent = '';
    let at = begin;
    for (const [first, last] of ranges) {
      const a = Math.max(first, begin);
      const b = Math.min(last, end);
      if (a >= b) continue;
      if (a > at) element.append(text.slice(at, a));
      const mark = document.createElement('mark');
      mark.textContent = text.slice(a, b);
      element.append(mark);
      at = b;
    }
    if (at < end) element.append(text.slice(at, end));
  }

  // Where a name is cut for its end to stay in view: its extension and a few characters.
  function nameTail(name) {
    if (name.length <= 24) return name.length;
    const dot = name.lastIndexOf('.');
    const tail = Math.max(12, dot > 0 ? name.length - dot + 6 : 12);
    return Math.max(Math.ceil(name.length / 2), name.length - tail);
  }

  // A row of a text match shows its text's excerpt, its words marked, in place of the
  // preview.
  function fill(view, index, byText = false) {
    view.index = index;
    view.byText = byText;
    const e = entry(index);
    if (e.lost) {
      view.nameStart.textContent = 'This entry is too big for this browser to show';
      view.nameEnd.textContent = '';
      view.link.removeAttribute('href');
    } else {
      const ranges = rangesOf(e.name);
      const cut = nameTail(e.name);
      setMarked(view.nameStart, e.name, ranges, 0, cut);
      setMarked(view.nameEnd, e.name, ranges, cut);
      view.link.setAttribute('href', e.address);
    }
    view.link.title = e.name;
    if (Number.isNaN(e.size)) {
      view.size.textContent = 'size unknown';
      view.size.removeAttribute('title');
    } else {
      view.size.textContent = readableSize(e.size);
      view.size.title = bytesFormat.format(e.size);
    }
    view.size.dataset.bytes = Number.isNaN(e.size) ? '' : String(e.size);
    if (Number.isNaN(e.time)) {
      view.date.textContent = 'date unknown';
      view.date.removeAttribute('datetime');
    } else {
      const when = new Date(e.time * 1000);
      view.date.textContent = dateFormat.format(when);
      view.date.dateTime = when.toISOString();
    }
    const folder = e.lost ? '' : folderNames[e.folder];
    setMarked(view.folder, folder, rangesOf(folder));
    view.folder.dataset.folder = String(e.folder);
    view.folder.setAttribute('aria-label', `Only ${folder}`);
    const lines = view.preview.children;
    const excerpt = byText ? textSearch.excerpt(index) ?? { text: '\u2026', ranges: [] } : null;
    const count = byText ? 1 : e.preview.length;
    while (lines.length > count) lines[lines.length - 1].remove();
    while (lines.length < count) view.preview.append(document.createElement('span'));
    view.row.classList.toggle('text-match', byText);
    if (byText) setMarked(lines[0], excerpt.text, excerpt.ranges);
    else {
      e.preview.forEach((line, i) => {
        setMarked(lines[i], line, rangesOf(line));
      });
    }
  }

  // The list's height is the rows' own up to the cap; beyond it, scrolling maps onto
  // the rows in proportion.
  function scrollHeight() {
    return Math.min(shownCount * rowHeight, MAX_SCROLL_HEIGHT);
  }
  function rowsTop() {
    const view = list.clientHeight;
    const full = shownCount * rowHeight;
    const height = scrollHeight();
    if (full <= height || height <= view) return list.scrollTop;
    return (list.scrollTop * (full - view)) / (height - view);
  }
  function setRowsTop(top) {
    const view = list.clientHeight;
    const full = shownCount * rowHeight;
    const height = scrollHeight();
    list.scrollTop = full <= height || height <= view ? top : (top * (height - view)) / (full - view);
  }

  function render() {
    rows.style.height = `${scrollHeight()}px`;
    const top = rowsTop();
    const first = Math.floor(top / rowHeight);
    const offset = list.scrollTop + first * rowHeight - top;
    const visible = Math.ceil(list.clientHeight / rowHeight) + 1;
    while (pool.length < visible) pool.push(makeRow());
    // Only a row that shows the chosen entry is named as the active one: a row scrolled
    // away is reused for another entry.
    let active = null;
    pool.forEach((view, i) => {
      const row = first + i;
      if (i >= visible || row >= shownCount) {
        view.row.hidden = true;
        return;
      }
      view.row.hidden = false;
      view.row.style.transform = `translateY(${offset + i * rowHeight}px)`;
      const index = entryAt(row);
      // nameMatchCount is of the last search with words: a folder alone has no text matches.
      const byText = shown !== null && textMatches !== null && row >= nameMatchCount;
      if (view.index !== index || view.byText !== byText) fill(view, index, byText);
      const isSelected = row === selected;
      view.row.classList.toggle('selected', isSelected);
      view.row.setAttribute('aria-selected', String(isSelected));
      if (isSelected) active = column < 0 ? view.row.id : view.cells[column].id;
      view.cells.forEach((element, i) => element.classList.toggle('chosen', isSelected && i === column));
      // Tab goes on from the list to the chosen row's link and folder.
      view.link.tabIndex = isSelected ? 0 : -1;
      view.folder.tabIndex = isSelected ? 0 : -1;
      view.row.dataset.row = String(row);
      view.row.setAttribute('aria-rowindex', String(row + 1));
    });
    list.setAttribute('aria-rowcount', String(shownCount));
    // Screen readers follow the chosen row while the focus stays where one types.
    for (const element of [search, list]) {
      if (active === null) element.removeAttribute('aria-activedescendant');
      else element.setAttribute('aria-activedescendant', active);
    }
  }

  function select(row) {
    if (shownCount === 0) return;
    selected = Math.max(0, Math.min(shownCount - 1, row));
    const top = rowsTop();
    const rowTop = selected * rowHeight;
    if (rowTop < top) setRowsTop(rowTop);
    else if (rowTop + rowHeight > top + list.clientHeight) setRowsTop(rowTop + rowHeight - list.clientHeight);
    render();
  }

  // Opens the row's file here, or in a new tab.
  function open(row, newTab = false) {
    if (row < 0 || row >= shownCount) return;
    const { address } = entry(entryAt(row));
    if (address === null) return;
    if (newTab) window.open(address, '_blank', 'noopener');
    else window.location.href = address;
  }

  // The chosen row's link, where it shows.
  const selectedView = () => pool.find((view) => !view.row.hidden && Number(view.row.dataset.row) === selected);

  // --- Filtering ------------------------------------------------------------------------

  // The folder chosen from a row (its number), which narrows the list to it and the folders
  // in it; null: none.
  let folderFilter = null;
  let slashedFolders = null; // folded, with "/" for any separator
  function folderMask(prefixes) {
    if (folderFilter === null && prefixes.length === 0) return null;
    if (slashedFolders === null) slashedFolders = folderNames.map((name) => fold(name).replace(/\\/g, '/'));
    const chosen = folderFilter === null ? null : folderNames[folderFilter];
    return Uint8Array.from(folderNames, (name, f) => (chosen === null || name.startsWith(chosen)) &&
      prefixes.every((prefix) => slashedFolders[f].startsWith(prefix)));
  }
  function showFilter() {
    filterButton.hidden = folderFilter === null;
    if (folderFilter === null) return;
    const mask = folderMask([]);
    indexAll();
    let n = 0;
    for (let i = 0; i < entryCount; ++i) n += mask[folderOf[i]];
    const name = folderNames[folderFilter];
    filterButton.textContent = `${name} (${n.toLocaleString()}) \u2715`;
    filterButton.setAttribute('aria-label', `In ${name}, ${n.toLocaleString()} files: remove this filter`);
  }
  function chooseFolder(folder) {
    folderFilter = folder;
    update();
    keepState();
  }
  filterButton.addEventListener('click', () => {
    chooseFolder(null);
    search.focus();
  });

  // The entries that the search's words and folders keep of those it searched so far, in
  // the order shown; then, where the page has a full-text index, the other entries whose
  // text matches, best first or in the chosen order.
  function shownOf(job, inFolders) {
    const byName = ordered(jobMatches(job), inFolders);
    nameMatchCount = byName.length;
    if (textMatches === null || textMatches.length === 0) return byName;
    if (inFolders !== null) indexAll();
    const isName = clearedMarks();
    for (const index of byName) isName[index] = 1;
    let byText = textMatches.filter((index) => !isName[index] && (inFolders === null || inFolders[folderOf[index]]));
    if (sortKey !== 'found') byText = ordered(byText, null);
    const all = new Uint32Array(byName.length + byText.length);
    all.set(byName);
    all.set(byText, byName.length);
    return all;
  }
  function ordered(found, inFolders) {
    let matches = found;
    if (inFolders !== null) matches = matches.filter((index) => inFolders[folderOf[index]]);
    if (sortKey === 'found') return matches;
    const marked = clearedMarks();
    for (const index of matches) marked[index] = 1;
    return markedEntries(marked, order(sortKey));
  }

  // A search in found order shows its first rows once they are found and, once they are
  // drawn, goes on a slice at a time, the reader's keys handled between slices; the count
  // follows.
  const SLICE_MS = 8;
  let running = null; // { job, inFolders } of the search under way
  let current = null; // { job, inFolders } of the search shown, while it has words
  const slices = new MessageChannel();
  function searchLater() {
    const { job } = running;
    const next = () => slices.port2.postMessage(job.id);
    if (document.hidden) next();
    else requestAnimationFrame(() => setTimeout(next, 0));
  }
  slices.port1.onmessage = (message) => {
    // A slice of a search that a later one took the place of goes no further.
    if (running === null || running.job.id !== message.data) return;
    const { job, inFolders } = running;
    const start = performance.now();
    while (performance.now() - start < SLICE_MS && searchBlock(job));
    shown = shownOf(job, inFolders);
    shownCount = shown.length;
    selected = Math.max(0, Math.min(selected, shownCount - 1));
    if (job.searched >= parts.length) running = null;
    else slices.port2.postMessage(job.id);
    showCount();
    render();
  };

  // Shows the entries that the search box's words find, from the first row on, or from
  // the same place when `keepPlace` (the same search over more entries).
  function update(keepPlace = false) {
    shownSearch = search.value;
    running = null;
    const allWords = fold(search.value).split(/\s+/).filter((word) => word !== '');
    // A word that begins with "/" narrows to the folders whose path begins so.
    const prefixes = allWords.filter((word) => word.startsWith('/'));
    const words = allWords.filter((word) => !word.startsWith('/'));
    markWords = words;
    const inFolders = folderMask(prefixes);
    showFilter();
    current = null;
    if (textSearch !== null) {
      const text = search.value.replace(/(^|\s)\/\S*/g, '$1');
      if (textSearch.search(words.length > 0 ? text : '')) textMatches = null;
    }
    if (words.length === 0 && inFolders === null) {
      shown = null;
      shownCount = entryCount;
    } else if (words.length > 0) {
      const job = startSearch(words);
      // In found order, once a slice's time is spent, the first screen is enough for now.
      const sliced = sortKey === 'found' && !keepPlace;
      const screen = Math.ceil(list.clientHeight / rowHeight) + 1;
      const start = performance.now();
      let found = 0;
      while (searchBlock(job)) {
        if (!sliced) continue;
        const block = job.found[job.searched - 1];
        found += inFolders === null ? block.length : block.filter((index) => inFolders[folderOf[index]]).length;
        if (found >= screen && performance.now() - start >= SLICE_MS) break;
      }
      current = { job, inFolders };
      if (job.searched < parts.length) {
        running = current;
        searchLater();
      }
      shown = shownOf(job, inFolders);
      shownCount = shown.length;
    } else {
      indexAll();
      const matches = new Uint32Array(entryCount);
      for (let i = 0; i < entryCount; ++i) matches[i] = i;
      shown = ordered(matches, inFolders);
      shownCount = shown.length;
    }
    if (!keepPlace) {
      selected = 0;
      column = -1;
      list.scrollTop = 0;
    }
    selected = Math.max(0, Math.min(selected, shownCount - 1));
    pool.forEach((view) => {
      view.index = -1;
    });
    showCount();
    render();
  }

  // --- The full text ----------------------------------------------------------------------

  // The search of the full text, in pages that have an index: full_text.js, the script
  // after this one, attaches it here. It hears each search's text and hands back the
  // entries whose text matches (best first) and their excerpts.
  let textSearch = null;
  let textMatches = null; // of the search shown; null: none (yet)
  let nameMatchCount = 0; // the rows of name matches, before the text matches
  function redraw() {
    pool.forEach((view) => {
      view.index = -1;
    });
    showCount();
    render();
  }
  window.brenfoldAttachFullText = (engine) => {
    delete window.brenfoldAttachFullText;
    textSearch = engine;
    if (shown !== null) update(true);
    return {
      found(matches) {
        textMatches = matches;
        if (current !== null) {
          shown = shownOf(current.job, current.inFolders);
          shownCount = shown.length;
          selected = Math.max(0, Math.min(selected, shownCount - 1));
        }
        redraw();
      },
      redraw,
    };
  };

  // --- Keys and pointer -----------------------------------------------------------------

  function moveKey(event) {
    const page = Math.max(1, Math.floor(list.clientHeight / rowHeight) - 1);
    switch (event.key) {
      case 'ArrowDown': select(selected + 1); break;
      case 'ArrowUp': select(selected - 1); break;
      case 'PageDown': select(selected + page); break;
      case 'PageUp': select(selected - page); break;
      case 'Enter': {
        // On the folder's cell Enter narrows to the folder, as its button does.
        const chosen = shownCount > 0 && column === FOLDER_CELL ? entry(entryAt(selected)) : null;
        if (chosen !== null && !chosen.lost) chooseFolder(chosen.folder);
        else open(selected, event.ctrlKey || event.metaKey);
        break;
      }
      case 'ContextMenu': {
        // The browser's own menu, for the chosen row's link: it goes to the focused element.
        selectedView()?.link.focus();
        return true;
      }
      default:
        if (event.key === 'F10' && event.shiftKey) {
          selectedView()?.link.focus();
          return true;
        }
        return false;
    }
    event.preventDefault();
    return true;
  }

  // The search and the sort stand in the address (#q=WORDS&sort=KEY), so that a link, a
  // reload or Back opens the same view.
  const SORTS = new Set([...sortBox.options].map((option) => option.value));
  function keepState() {
    const state = new URLSearchParams();
    if (search.value !== '') state.set('q', search.value);
    if (sortKey !== 'found') state.set('sort', sortKey);
    if (folderFilter !== null) state.set('in', folderNames[folderFilter]);
    const hash = state.toString().replace(/\+/g, '%20');
    const address = `${location.pathname}${location.search}${hash === '' ? '' : `#${hash}`}`;
    if (`${location.pathname}${location.search}${location.hash}` !== address) history.replaceState(null, '', address);
  }
  // The view the address asks for, else what the browser kept in the controls.
  function takeState() {
    const state = new URLSearchParams(location.hash.slice(1));
    if (location.hash.length > 1) {
      search.value = state.get('q') ?? '';
      sortBox.value = SORTS.has(state.get('sort')) ? state.get('sort') : 'found';
    }
    const folder = folderNames.indexOf(state.get('in') ?? '');
    const chosen = folder < 0 ? null : folder;
    const changed = sortKey !== sortBox.value || search.value !== shownSearch || chosen !== folderFilter;
    sortKey = sortBox.value;
    folderFilter = chosen;
    return changed;
  }
  search.addEventListener('input', () => {
    update();
    keepState();
  });
  search.addEventListener('keydown', moveKey);
  list.addEventListener('keydown', (event) => {
    if (moveKey(event)) return;
    if (event.key === 'Home') select(0);
    else if (event.key === 'End') select(shownCount - 1);
    else if ((event.key === 'ArrowRight' || event.key === 'ArrowLeft') && shownCount > 0) {
      // From cell to cell of the chosen row, as in a grid; Left from the first cell
      // goes back to the whole row.
      const cells = pool[0]?.cells.length ?? 0;
      column = Math.max(-1, Math.min(cells - 1, column + (event.key === 'ArrowRight' ? 1 : -1)));
      select(selected);
    }
    else if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      search.focus(); // typing in the list goes on in the search box
      return;
    } else return;
    event.preventDefault();
  });
  list.addEventListener('scroll', render, { passive: true });
  window.addEventListener('resize', render);
  rows.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (row === null) return;
    const folder = event.target.closest('.folder');
    if (folder !== null) {
      chooseFolder(Number(folder.dataset.folder));
    } else if (event.target.closest('a') === null) {
      select(Number(row.dataset.row));
    }
  });
  sortBox.addEventListener('change', () => {
    sortKey = sortBox.value;
    update();
    keepState();
  });
  // The browser may restore the controls after this script has run (on Back), or the
  // address may change by a link to another view of this page.
  const retake = () => {
    if (takeState()) update();
    keepState();
  };
  window.addEventListener('pageshow', retake);
  window.addEventListener('hashchange', retake);

  // The rows' height from the reader's font size: two lines of text and the padding.
  {
    const probe = makeRow();
    probe.row.style.height = '';
    probe.nameStart.textContent = 'Ag';
    probe.preview.append(document.createElement('span'));
    probe.preview.firstChild.textContent = 'Ag';
    rowHeight = Math.max(24, Math.ceil(probe.row.getBoundingClientRect().height));
    probe.row.remove();
  }

  takeState();
  if (search.value !== '' || sortKey !== 'found' || folderFilter !== null) update();
  else {
    showCount();
    render();
  }
  keepState();
  search.focus();

  // The rest of the data is made searchable a part at a time, after the first rows show.
  function foldLater() {
    if (allFolded()) {
      if (shown !== null) update(true);
      else showCount(); // with the entries of any block found too big to hold
      document.documentElement.dataset.searchable = 'ready';
      return;
    }
    foldPart();
    setTimeout(foldLater, 0);
  }
  window.addEventListener('load', () => setTimeout(foldLater, 0));
})();
