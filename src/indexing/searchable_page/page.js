// The searchable index page. The entries stand in the data block #entries (its layout is
// described in searchable_page.h); this script reads them as they are needed, shows only
// the rows on screen and filters them as one types. Names, folders and previews are data:
// they reach the page as text (textContent), never as markup.
'use strict';

(() => {
  const ROW_HEIGHT = 52; // px
  // Browsers cap how tall an element may be; a longer list scrolls in proportion.
  const MAX_SCROLL_HEIGHT = 4000000;
  const FOLD_STEP = 8192; // entries made searchable at a time, between other work

  const data = document.getElementById('entries').textContent;
  const search = document.getElementById('search');
  const count = document.getElementById('count');
  const sortBox = document.getElementById('sort');
  const list = document.getElementById('list');
  const rows = document.getElementById('rows');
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

  // The first line counts the folders and the entries; a line a folder follows.
  let position = data.charCodeAt(0) === 10 ? 1 : 0;
  function nextLine() {
    const end = data.indexOf('\n', position);
    const line = data.slice(position, end < 0 ? data.length : end);
    position = end < 0 ? data.length : end + 1;
    return line;
  }
  const [folderCount, entryCount] = nextLine().split('\t').map(Number);
  const folderNames = [];
  const folderAddresses = [];
  for (let i = 0; i < folderCount; ++i) {
    const [shown, address] = nextLine().split('\t');
    folderNames.push(decode(shown));
    folderAddresses.push(decode(address));
  }

  // Where each entry's line begins, found as far as needed: the first rows show before
  // the rest of the data has been looked at.
  const starts = new Uint32Array(entryCount + 1);
  const folderOf = new Uint32Array(entryCount);
  let found = 0;
  starts[0] = position;
  function findEntries(upTo) {
    const end = Math.min(upTo, entryCount);
    let at = starts[found];
    let folder = found > 0 ? folderOf[found - 1] : 0;
    while (found < end) {
      const tab = data.indexOf('\t', at);
      if (tab > at) folder = Number(data.slice(at, tab));
      folderOf[found] = folder;
      at = data.indexOf('\n', tab) + 1;
      starts[++found] = at;
    }
  }

  // One entry's fields: folder number, size, link address, name and preview lines.
  function entry(index) {
    findEntries(index + 1);
    const fields = data.slice(starts[index], starts[index + 1] - 1).split('\t');
    const name = decode(fields[3]);
    return {
      folder: folderOf[index],
      size: fields[1],
      address: folderAddresses[folderOf[index]] + (fields[2] === '' ? name : decode(fields[2])),
      name,
      preview: fields.slice(4, -1).map(decode),
    };
  }

  // --- Searching ------------------------------------------------------------------------

  // Letter case and accents do not count: text is lower-cased, decomposed, and its
  // combining marks left out.
  const MARKS = /\p{M}+/gu;
  const ASCII = /^[\x00-\x7f]*$/;
  function fold(text) {
    const lower = text.toLowerCase();
    return ASCII.test(lower) ? lower : lower.normalize('NFD').replace(MARKS, '');
  }
  // Data folded as it stands, its tabs and line ends kept: a control character, which
  // nobody types, becomes a space.
  function foldData(text) {
    return fold(text.replace(REFERENCE, (match, code) => {
      if (code === undefined) return ENTITIES[match];
      const number = Number(code);
      return number < 0x20 || number === 0x7f ? ' ' : character(number);
    }));
  }

  // The searchable text in parts of FOLD_STEP entries: each the folded names and
  // previews of its entries, a line an entry, and where each line begins in it.
  const parts = [];
  let foldedFolders = null;
  function foldPart() {
    if (foldedFolders === null) foldedFolders = folderNames.map(fold);
    const first = parts.length * FOLD_STEP;
    const end = Math.min(first + FOLD_STEP, entryCount);
    findEntries(end);
    const folded = foldData(data.slice(starts[first], starts[end]));
    // Of each line only the name and the preview count: they follow its third tab.
    const pieces = new Array(end - first);
    const lineStarts = new Uint32Array(end - first + 1);
    for (let i = 0, at = 0, length = 0; i < end - first; ++i) {
      let from = at;
      for (let tabs = 0; tabs < 3; ++tabs) from = folded.indexOf('\t', from) + 1;
      at = folded.indexOf('\n', from) + 1;
      pieces[i] = folded.slice(from, at);
      length += at - from;
      lineStarts[i + 1] = length;
    }
    parts.push({ first, text: pieces.join(''), lineStarts });
  }
  const allFolded = () => parts.length * FOLD_STEP >= entryCount && foldedFolders !== null;

  // One mark an entry, reused from search to search.
  let marks = null;
  function clearedMarks() {
    if (marks === null) marks = new Uint8Array(entryCount);
    else marks.fill(0);
    return marks;
  }
  function markedEntries(marked, within = null) {
    const list = new Uint32Array(within === null ? entryCount : within.length);
    let n = 0;
    if (within === null) {
      for (let i = 0; i < entryCount; ++i) if (marked[i]) list[n++] = i;
    } else {
      for (const i of within) if (marked[i]) list[n++] = i;
    }
    return list.subarray(0, n);
  }

  // Marks the entries whose name, folder or preview holds the word: one pass over the
  // search's text.
  function scan(word, inFolder) {
    const marked = clearedMarks();
    if (inFolder.includes(true)) {
      const searched = Math.min(parts.length * FOLD_STEP, entryCount);
      for (let i = 0; i < searched; ++i) if (inFolder[folderOf[i]]) marked[i] = 1;
    }
    for (const { first, text, lineStarts } of parts) {
      let line = 0;
      for (let at = text.indexOf(word); at >= 0; at = text.indexOf(word, lineStarts[line + 1])) {
        while (lineStarts[line + 1] <= at) ++line;
        marked[first + line] = 1;
      }
    }
    return marked;
  }

  // Whether one entry's name, folder or preview holds the word.
  function holds(index, word, inFolder) {
    if (inFolder[folderOf[index]]) return true;
    const part = parts[Math.floor(index / FOLD_STEP)];
    const line = index - part.first;
    return part.text.slice(part.lineStarts[line], part.lineStarts[line + 1]).includes(word);
  }

  // The last search, which a longer one narrows down.
  let last = null;
  // The entries, in found order, whose name, folder or preview holds every word, of those
  // made searchable so far (all of them once allFolded()). The longest word goes first; a
  // few candidates are looked at one by one, many through a pass over the text.
  function matching(searchWords) {
    if (foldedFolders === null) foldedFolders = folderNames.map(fold);
    const words = [...searchWords].sort((a, b) => b.length - a.length);
    let candidates = null;
    let checked = [];
    if (last !== null && last.parts === parts.length &&
        last.words.every((old) => words.some((word) => word.includes(old)))) {
      candidates = last.matches;
      checked = last.words; // every candidate holds these already
    }
    for (const word of words) {
      if (checked.includes(word)) continue;
      const inFolder = foldedFolders.map((folder) => folder.includes(word));
      if (candidates !== null && candidates.length <= entryCount / 6) {
        candidates = candidates.filter((index) => holds(index, word, inFolder));
      } else {
        candidates = markedEntries(scan(word, inFolder), candidates);
      }
    }
    last = { words, parts: parts.length, matches: candidates };
    return candidates;
  }

  // --- Sorting --------------------------------------------------------------------------

  const orders = new Map();
  function order(key) {
    if (orders.has(key)) return orders.get(key);
    const indices = new Uint32Array(entryCount);
    for (let i = 0; i < entryCount; ++i) indices[i] = i;
    if (key === 'name') {
      const names = new Array(entryCount);
      for (let i = 0; i < entryCount; ++i) names[i] = fold(entry(i).name);
      indices.sort((a, b) => (names[a] < names[b] ? -1 : names[a] > names[b] ? 1 : a - b));
    } else if (key === 'size' || key === 'size-down') {
      const sizes = new Float64Array(entryCount);
      findEntries(entryCount);
      for (let i = 0; i < entryCount; ++i) {
        const from = data.indexOf('\t', starts[i]) + 1;
        sizes[i] = Number(data.slice(from, data.indexOf('\t', from)));
      }
      const sign = key === 'size' ? 1 : -1;
      indices.sort((a, b) => sign * (sizes[a] - sizes[b]) || a - b);
    }
    orders.set(key, indices);
    return indices;
  }

  // --- The list -------------------------------------------------------------------------

  let shown = null; // the entries shown, in order; null: all, in the chosen order
  let shownCount = entryCount;
  let selected = 0;
  let sortKey = 'found';
  const entryAt = (row) => (shown === null ? (sortKey === 'found' ? row : order(sortKey)[row]) : shown[row]);

  function showCount() {
    const files = (n) => `${n.toLocaleString()} ${n === 1 ? 'file' : 'files'}`;
    count.textContent = shown === null ? files(entryCount) : `${shownCount.toLocaleString()} of ${files(entryCount)}`;
    // A search while the entries are still being made searchable goes on when they are.
    if (shown !== null && !allFolded()) count.textContent += ', searching\u2026';
  }

  const pool = [];
  function makeRow() {
    const row = document.createElement('div');
    row.className = 'row';
    row.setAttribute('role', 'option');
    row.id = `row-${pool.length}`;
    row.style.height = `${ROW_HEIGHT}px`;
    const head = document.createElement('div');
    head.className = 'head';
    const link = document.createElement('a');
    link.className = 'name';
    link.tabIndex = -1;
    const size = document.createElement('span');
    size.className = 'size';
    const folder = document.createElement('span');
    folder.className = 'folder';
    const preview = document.createElement('div');
    preview.className = 'preview';
    head.append(link, size, folder);
    row.append(head, preview);
    rows.append(row);
    return { row, link, size, folder, preview, index: -1 };
  }

  function fill(view, index) {
    view.index = index;
    const e = entry(index);
    view.link.textContent = e.name;
    view.link.setAttribute('href', e.address);
    view.size.textContent = `${e.size} Byte`;
    view.folder.textContent = folderNames[e.folder];
    const lines = view.preview.children;
    while (lines.length > e.preview.length) lines[lines.length - 1].remove();
    while (lines.length < e.preview.length) view.preview.append(document.createElement('span'));
    e.preview.forEach((line, i) => {
      lines[i].textContent = line;
    });
  }

  // The list's height is the rows' own up to the cap; beyond it, scrolling maps onto
  // the rows in proportion.
  function scrollHeight() {
    return Math.min(shownCount * ROW_HEIGHT, MAX_SCROLL_HEIGHT);
  }
  function rowsTop() {
    const view = list.clientHeight;
    const full = shownCount * ROW_HEIGHT;
    const height = scrollHeight();
    if (full <= height || height <= view) return list.scrollTop;
    return (list.scrollTop * (full - view)) / (height - view);
  }
  function setRowsTop(top) {
    const view = list.clientHeight;
    const full = shownCount * ROW_HEIGHT;
    const height = scrollHeight();
    list.scrollTop = full <= height || height <= view ? top : (top * (height - view)) / (full - view);
  }

  function render() {
    rows.style.height = `${scrollHeight()}px`;
    const top = rowsTop();
    const first = Math.floor(top / ROW_HEIGHT);
    const offset = list.scrollTop + first * ROW_HEIGHT - top;
    const visible = Math.ceil(list.clientHeight / ROW_HEIGHT) + 1;
    while (pool.length < visible) pool.push(makeRow());
    pool.forEach((view, i) => {
      const row = first + i;
      if (i >= visible || row >= shownCount) {
        view.row.hidden = true;
        return;
      }
      view.row.hidden = false;
      view.row.style.transform = `translateY(${offset + i * ROW_HEIGHT}px)`;
      const index = entryAt(row);
      if (view.index !== index) fill(view, index);
      const isSelected = row === selected;
      view.row.classList.toggle('selected', isSelected);
      view.row.setAttribute('aria-selected', String(isSelected));
      // Screen readers follow the chosen row while the focus stays where one types.
      if (isSelected) {
        search.setAttribute('aria-activedescendant', view.row.id);
        list.setAttribute('aria-activedescendant', view.row.id);
      }
      view.row.dataset.row = String(row);
    });
  }

  function select(row) {
    if (shownCount === 0) return;
    selected = Math.max(0, Math.min(shownCount - 1, row));
    const top = rowsTop();
    const rowTop = selected * ROW_HEIGHT;
    if (rowTop < top) setRowsTop(rowTop);
    else if (rowTop + ROW_HEIGHT > top + list.clientHeight) setRowsTop(rowTop + ROW_HEIGHT - list.clientHeight);
    render();
  }

  function open(row) {
    if (row < 0 || row >= shownCount) return;
    window.location.href = entry(entryAt(row)).address;
  }

  // --- Filtering ------------------------------------------------------------------------

  // Shows the entries that the search box's words find, from the first row on, or from
  // the same place when `keepPlace` (the same search over more entries).
  function update(keepPlace = false) {
    const words = fold(search.value).split(/\s+/).filter((word) => word !== '');
    if (words.length === 0) {
      shown = null;
      shownCount = entryCount;
    } else {
      const matches = matching(words);
      if (sortKey === 'found') {
        shown = matches;
      } else {
        const marked = clearedMarks();
        for (const index of matches) marked[index] = 1;
        shown = markedEntries(marked, order(sortKey));
      }
      shownCount = shown.length;
    }
    if (!keepPlace) {
      selected = 0;
      list.scrollTop = 0;
    }
    selected = Math.max(0, Math.min(selected, shownCount - 1));
    pool.forEach((view) => {
      view.index = -1;
    });
    showCount();
    render();
  }

  // --- Keys and pointer -----------------------------------------------------------------

  function moveKey(event) {
    const page = Math.max(1, Math.floor(list.clientHeight / ROW_HEIGHT) - 1);
    switch (event.key) {
      case 'ArrowDown': select(selected + 1); break;
      case 'ArrowUp': select(selected - 1); break;
      case 'PageDown': select(selected + page); break;
      case 'PageUp': select(selected - page); break;
      case 'Enter': open(selected); break;
      default: return false;
    }
    event.preventDefault();
    return true;
  }

  search.addEventListener('input', () => update());
  search.addEventListener('keydown', moveKey);
  list.addEventListener('keydown', (event) => {
    if (moveKey(event)) return;
    if (event.key === 'Home') select(0);
    else if (event.key === 'End') select(shownCount - 1);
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
    if (event.target.closest('a') === null) {
      select(Number(row.dataset.row));
    }
  });
  sortBox.addEventListener('change', () => {
    sortKey = sortBox.value;
    update();
  });

  sortKey = sortBox.value;
  showCount();
  render();
  search.focus();

  // The rest of the data is made searchable a part at a time, after the first rows show.
  function foldLater() {
    if (allFolded()) {
      if (shown !== null) update(true);
      document.documentElement.dataset.searchable = 'ready';
      return;
    }
    foldPart();
    setTimeout(foldLater, 0);
  }
  window.addEventListener('load', () => setTimeout(foldLater, 0));
  if (search.value !== '') update(); // a search the browser kept, on going back
})();
