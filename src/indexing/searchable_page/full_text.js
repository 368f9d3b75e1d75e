// The search of the full text: loads the index's shards beside the page on demand and
// searches them off the page's main thread. The index (mstext.files/, described by the
// #full-text block) is read only when a search needs it: this thread inserts a shard's
// script, whose one call hands its data on to a worker; the worker checks each shard's
// digest, finds the words' postings, ranks the documents and cuts their excerpts. page.js
// shows the results. Nothing of the index's data reaches the page as markup.
'use strict';

(() => {
  const block = document.getElementById('full-text');
  const attach = window.brenfoldAttachFullText;
  if (block === null || typeof attach !== 'function') return;

  // --- The worker ------------------------------------------------------------------------

  // Runs in the worker, after the fold and the words (textWordSpans, isLoneCharacter).
  function searchWorker() {
    const K1 = 1.2;
    const B = 0.75;
    // Verified shards kept for later searches, the longest unused given up first.
    const BUDGET = 192 * 1024 * 1024;
    // A prefix as typed takes at most this many shards and words.
    const PREFIX_SHARDS = 8;
    const PREFIX_WORDS = 512;
    const EXCERPT_BEFORE = 60; // characters of text shown before the best match
    const EXCERPT_LENGTH = 320;

    let directory = null;
    let broken = false;
    let latest = 0;
    let current = null; // the latest search's terms, once it is run
    let running = Promise.resolve(); // the latest search
    const held = new Map(); // name -> { bytes, records, excerpts }; oldest use first
    let heldBytes = 0;
    const waiting = new Map(); // name -> [{ resolve, reject }]
    let needed = null; // names to ask the page for, gathered over one turn
    let lengths = null;
    let average = 1;

    // A shard's name goes into a script's address: only a digest is taken, so that no line
    // can name a file outside the index's folder.
    const DIGEST = /^[0-9a-f]{64}$/;
    const WORD = /^(?:[0-9a-f]{2})+$/;
    const NUMBER = /^(?:0|[1-9][0-9]{0,9})$/;
    function readDirectory(text) {
      const lines = text.split('\n').filter((line) => line !== '');
      const head = (lines[0] ?? '').split('\t');
      if (head[0] !== 'brenfold-full-text' || head[1] !== '1' || !NUMBER.test(head[3])) return null;
      const found = { documents: Number(head[3]), shards: new Map(), words: [], lengths: [], excerpts: [] };
      for (const line of lines.slice(1)) {
        const [kind, sha, first, count] = line.split('\t');
        if (kind !== 'W' && kind !== 'L' && kind !== 'E') continue;
        if (!DIGEST.test(sha)) return null;
        const shard = { name: sha.slice(0, 32), sha, first, count: 0 };
        if (kind === 'W') {
          if (!WORD.test(first)) return null;
          found.words.push(shard);
        } else {
          if (!NUMBER.test(first) || !NUMBER.test(count)) return null;
          shard.first = Number(first);
          shard.count = Number(count);
          (kind === 'L' ? found.lengths : found.excerpts).push(shard);
        }
        found.shards.set(shard.name, shard);
      }
      return found;
    }

    function fault(state) {
      if (broken) return;
      broken = true;
      postMessage({ type: state });
      for (const waiters of waiting.values()) for (const { reject } of waiters) reject(new Error(state));
      waiting.clear();
    }

    // A shard's verified data, asked of the page where it is not held.
    function shard(entry) {
      const kept = held.get(entry.name);
      if (kept !== undefined) {
        held.delete(entry.name);
        held.set(entry.name, kept);
        return Promise.resolve(kept);
      }
      if (broken) return Promise.reject(new Error('broken'));
      return new Promise((resolve, reject) => {
        if (!waiting.has(entry.name)) {
          waiting.set(entry.name, []);
          if (needed === null) {
            needed = new Set();
            queueMicrotask(() => {
              postMessage({ type: 'need', names: [...needed] });
              needed = null;
            });
          }
          needed.add(entry.name);
        }
        waiting.get(entry.name).push({ resolve, reject });
      });
    }
    const hex = (bytes) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
    function fromBase64(text) {
      if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
      const binary = atob(text);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      return bytes;
    }
    async function arrived(name, base64) {
      const entry = directory?.shards.get(name);
      if (entry === undefined || !waiting.has(name)) return;
      let bytes;
      try {
        bytes = fromBase64(base64);
      } catch {
        fault('changed');
        return;
      }
      const digest = hex(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)));
      if (digest !== entry.sha) {
        fault('changed');
        return;
      }
      const kept = { bytes, records: null, excerpts: null };
      held.set(name, kept);
      heldBytes += bytes.length;
      for (const [other, old] of held) {
        if (heldBytes <= BUDGET || other === name) break;
        held.delete(other);
        heldBytes -= old.bytes.length + (old.excerpts?.bytes.length ?? 0);
      }
      const waiters = waiting.get(name) ?? [];
      waiting.delete(name);
      for (const { resolve } of waiters) resolve(kept);
    }

    // How many of the first `length` items (0, 1, ...) `holds`, which holds for those
    // before some place and none after: a binary search.
    function countWhile(length, holds) {
      let low = 0;
      let high = length;
      while (low < high) {
        const middle = (low + high) >> 1;
        if (holds(middle)) low = middle + 1;
        else high = middle;
      }
      return low;
    }

    // LEB128, low bits first.
    function varint(bytes, at) {
      let value = 0;
      let scale = 1;
      for (;;) {
        const byte = bytes[at.pos++];
        if (byte === undefined) throw new Error('the data ends inside a number');
        value += (byte & 0x7f) * scale;
        if (byte < 0x80) return value;
        scale *= 128;
      }
    }

    // A words shard's records: where each begins, found once; their words in the order of
    // their bytes.
    function recordsOf(kept) {
      if (kept.records !== null) return kept.records;
      const { bytes } = kept;
      const starts = [];
      const at = { pos: 0 };
      while (at.pos < bytes.length) {
        starts.push(at.pos);
        const length = varint(bytes, at);
        at.pos += length;
        varint(bytes, at);
        const size = varint(bytes, at);
        at.pos += size;
      }
      kept.records = Uint32Array.from(starts);
      return kept.records;
    }
    function record(bytes, start) {
      const at = { pos: start };
      const length = varint(bytes, at);
      const word = bytes.subarray(at.pos, at.pos + length);
      at.pos += length;
      const documents = varint(bytes, at);
      const size = varint(bytes, at);
      return { word, bytes, documents, start: at.pos, end: at.pos + size };
    }
    // Bytes against bytes: < 0, 0 or > 0; a key that begins the word compares as 0 where
    // `prefix`.
    function compare(word, key, prefix) {
      const n = Math.min(word.length, key.length);
      for (let i = 0; i < n; ++i) if (word[i] !== key[i]) return word[i] - key[i];
      if (prefix && word.length >= key.length) return 0;
      return word.length - key.length;
    }
    // The records of a shard for the word, or every word it begins.
    function recordsFor(kept, key, prefix) {
      const starts = recordsOf(kept);
      const low = countWhile(starts.length, (i) => compare(record(kept.bytes, starts[i]).word, key, prefix) < 0);
      const found = [];
      for (let i = low; i < starts.length; ++i) {
        const next = record(kept.bytes, starts[i]);
        if (compare(next.word, key, prefix) !== 0) break;
        found.push(next);
        if (!prefix) break;
      }
      return found;
    }

    // Hex of UTF-8, which compares as the words' bytes do.
    const encoder = new TextEncoder();
    // The words shards that may hold the word (or the words it begins): the last that
    // begins before it, where its list may start, and those that begin with it, where its
    // list goes on (each of several such shards may begin with the word itself).
    function shardsOf(word, prefix) {
      const key = hex(encoder.encode(word));
      const { words } = directory;
      const before = countWhile(words.length, (i) => words[i].first < key);
      const chosen = before > 0 ? [words[before - 1]] : [];
      for (let i = before; i < words.length && (prefix ? words[i].first.startsWith(key) : words[i].first === key); ++i) {
        chosen.push(words[i]);
      }
      return prefix && chosen.length > PREFIX_SHARDS ? null : chosen;
    }

    // A word's postings (its pieces in every shard, or every word a prefix begins), each
    // document once: its number, its count of places and where they stand. A prefix that
    // begins too many words to look through is told in `narrowed`: its results are not all.
    async function postingsOf(word, prefix, narrowed) {
      let entries = shardsOf(word, prefix);
      if (entries === null) {
        // Too short a prefix to look through: the word as it stands.
        prefix = false;
        entries = shardsOf(word, false);
        narrowed.push({ word, most: 0 });
      }
      const shards = await Promise.all(entries.map(shard));
      const key = encoder.encode(word);
      let records = shards.flatMap((kept) => recordsFor(kept, key, prefix));
      if (prefix && records.length > PREFIX_WORDS) {
        records = records.sort((a, b) => b.documents - a.documents).slice(0, PREFIX_WORDS);
        narrowed.push({ word, most: PREFIX_WORDS });
      }
      const lists = records.map(decodeRecord);
      return lists.length === 1 ? lists[0] : unite(lists);
    }
    function decodeRecord({ bytes, documents, start, end }) {
      const docs = new Uint32Array(documents);
      const counts = new Uint32Array(documents);
      const places = new Uint32Array(documents);
      const at = { pos: start };
      let document = 0;
      for (let i = 0; i < documents && at.pos < end; ++i) {
        const gap = varint(bytes, at);
        document = i === 0 ? gap : document + gap + 1;
        places[i] = at.pos; // its count of places, then the places
        const count = varint(bytes, at);
        docs[i] = document;
        counts[i] = count;
        for (let k = 0; k < count; ++k) while (bytes[at.pos++] >= 0x80);
      }
      return { docs, counts, lists: [{ bytes, docs, places }] };
    }
    // Several words' postings as one: by document, the places of all of them.
    function unite(lists) {
      const count = new Uint32Array(directory.documents);
      for (const list of lists) list.docs.forEach((doc, i) => { count[doc] += list.counts[i]; });
      let n = 0;
      for (let doc = 0; doc < count.length; ++doc) if (count[doc] > 0) ++n;
      const docs = new Uint32Array(n);
      const counts = new Uint32Array(n);
      n = 0;
      for (let doc = 0; doc < count.length; ++doc) {
        if (count[doc] === 0) continue;
        docs[n] = doc;
        counts[n++] = count[doc];
      }
      return { docs, counts, lists: lists.flatMap((list) => list.lists) };
    }
    // The places of a document in postings, rising.
    function placesIn(postings, doc) {
      const out = [];
      for (const { bytes, docs, places } of postings.lists) {
        const low = countWhile(docs.length, (i) => docs[i] < doc);
        if (docs[low] !== doc) continue;
        const at = { pos: places[low] };
        const count = varint(bytes, at);
        let place = 0;
        for (let k = 0; k < count; ++k) {
          place += varint(bytes, at);
          out.push(place);
        }
      }
      return postings.lists.length > 1 ? out.sort((a, b) => a - b) : out;
    }
    function hasPlace(places, place) {
      const low = countWhile(places.length, (i) => places[i] < place);
      return places[low] === place;
    }
    // Where a phrase of these postings begins in the document.
    function phraseStarts(parts, doc) {
      const places = parts.map((part) => placesIn(part, doc));
      return places[0].filter((start) => places.every((list, i) => hasPlace(list, start + i)));
    }

    // The query: quoted words a phrase; other words each a term, but those of one run of
    // Han, kana or Hangul (pairs that overlap) a phrase; the last word a prefix while it is
    // being typed, and so a lone Han, kana or Hangul character anywhere outside quotes (in
    // the text it stands mostly as the start of its pairs).
    function parse(text) {
      const pieces = text.split('"');
      const groups = [];
      pieces.forEach((piece, i) => {
        const spans = textWordSpans(piece);
        if (spans.length === 0) return;
        const atEnd = i === pieces.length - 1 && spans[spans.length - 1].end === piece.length;
        if (i % 2 === 1) {
          groups.push({ words: spans.map((span) => span.word), prefix: atEnd });
          return;
        }
        let group = null;
        let end = -1;
        for (const span of spans) {
          if (group === null || span.start >= end) {
            group = { words: [], prefix: false };
            groups.push(group);
          }
          group.words.push(span.word);
          end = span.end;
          group.prefix = group.words.length === 1 && isLoneCharacter(span.word);
        }
        group.prefix ||= atEnd;
      });
      return groups;
    }

    async function loadLengths() {
      if (lengths !== null) return;
      const shards = await Promise.all(directory.lengths.map(shard));
      const all = new Uint32Array(directory.documents);
      let total = 0;
      let counted = 0;
      directory.lengths.forEach((entry, i) => {
        const { bytes } = shards[i];
        const at = { pos: 0 };
        for (let doc = entry.first; doc < entry.first + entry.count && at.pos < bytes.length; ++doc) {
          all[doc] = varint(bytes, at);
          total += all[doc];
          if (all[doc] > 0) ++counted;
        }
      });
      lengths = all;
      average = counted > 0 ? total / counted : 1;
    }

    async function query(id, text) {
      const groups = parse(text);
      if (groups.length === 0) {
        postMessage({ type: 'found', id, matches: new Uint32Array(0), narrowed: null });
        return;
      }
      const narrowed = [];
      const [, terms] = await Promise.all([loadLengths(), Promise.all(groups.map(async (group) => {
        const parts = await Promise.all(group.words.map((word, i) => postingsOf(word, group.prefix && i === group.words.length - 1, narrowed)));
        return { parts };
      }))]);
      if (id !== latest) return;
      const documents = directory.documents;
      // Each term's documents: a word's, or those that hold every word of a phrase.
      for (const term of terms) {
        if (term.parts.length === 1) {
          term.docs = term.parts[0].docs;
          continue;
        }
        const hits = new Uint16Array(documents);
        for (const part of term.parts) for (const doc of part.docs) hits[doc] += 1;
        term.docs = term.parts[0].docs.filter((doc) => hits[doc] === term.parts.length);
      }
      // Those that hold every term, from the rarest term's; each term's count in each.
      terms.sort((a, b) => a.docs.length - b.docs.length);
      let candidates = terms[0].docs;
      for (const term of terms.slice(1)) {
        const holds = new Uint8Array(documents);
        for (const doc of term.docs) holds[doc] = 1;
        candidates = candidates.filter((doc) => holds[doc] === 1);
      }
      const tf = terms.map((term) => {
        const counts = new Uint32Array(candidates.length);
        if (term.parts.length === 1) {
          const dense = new Uint32Array(documents);
          const part = term.parts[0];
          part.docs.forEach((doc, i) => { dense[doc] = part.counts[i]; });
          candidates.forEach((doc, i) => { counts[i] = dense[doc]; });
        } else {
          // A phrase counts its places of the whole phrase.
          candidates.forEach((doc, i) => { counts[i] = phraseStarts(term.parts, doc).length; });
        }
        return counts;
      });
      const kept = candidates.map((doc, i) => (tf.every((counts) => counts[i] > 0) ? 1 : 0));
      const found = kept.reduce((sum, k) => sum + k, 0);
      const scores = new Float64Array(candidates.length);
      terms.forEach((term, t) => {
        // Of a phrase, the documents where it stands among those found.
        const df = term.parts.length === 1 ? term.docs.length : found;
        const idf = Math.log(1 + (documents - df + 0.5) / (df + 0.5));
        candidates.forEach((doc, i) => {
          const f = tf[t][i];
          scores[i] += (idf * f * (K1 + 1)) / (f + K1 * (1 - B + (B * lengths[doc]) / average));
        });
      });
      const order = [];
      for (let i = 0; i < candidates.length; ++i) if (kept[i]) order.push(i);
      order.sort((a, b) => scores[b] - scores[a] || candidates[a] - candidates[b]);
      const matches = Uint32Array.from(order, (i) => candidates[i]);
      current = { id, terms };
      postMessage({ type: 'found', id, matches, narrowed: narrowed[0] ?? null }, [matches.buffer]);
    }

    const utf8 = new TextDecoder();
    // An excerpts shard, inflated once: where each document's text begins.
    async function excerptsOf(entry) {
      const kept = await shard(entry);
      if (kept.excerpts === null) {
        const stream = new Blob([kept.bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
        const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
        const starts = new Uint32Array(entry.count);
        const ends = new Uint32Array(entry.count);
        const at = { pos: 0 };
        for (let i = 0; i < entry.count; ++i) {
          const length = varint(bytes, at);
          starts[i] = at.pos;
          at.pos += length;
          ends[i] = at.pos;
        }
        kept.excerpts = { bytes, starts, ends };
        if (held.get(entry.name) === kept) heldBytes += bytes.length;
      }
      return kept.excerpts;
    }

    // The document's excerpt around its best match, and where the query's words stand in it.
    async function excerpt(id, doc) {
      const entries = directory.excerpts;
      const low = countWhile(entries.length, (i) => entries[i].first <= doc);
      const entry = entries[low - 1];
      if (entry === undefined || doc >= entry.first + entry.count) return;
      const { bytes, starts, ends } = await excerptsOf(entry);
      if (id !== latest || current?.id !== id) return;
      const i = doc - entry.first;
      const text = utf8.decode(bytes.subarray(starts[i], ends[i]));
      const spans = textWordSpans(text);
      // The words to mark, by place: every place of a word, every place of a phrase.
      const marked = new Set();
      const starting = []; // [place, term]
      current.terms.forEach((term, t) => {
        const places = term.parts.length === 1 ? placesIn(term.parts[0], doc) : phraseStarts(term.parts, doc);
        for (const place of places) {
          if (place >= spans.length) break;
          starting.push([place, t]);
          for (let k = 0; k < term.parts.length; ++k) marked.add(place + k);
        }
      });
      // The best match: the place from which the next few words hold the most terms.
      starting.sort((a, b) => a[0] - b[0]);
      let best = -1;
      let most = 0;
      for (let s = 0; s < starting.length; ++s) {
        const near = new Set();
        for (let e = s; e < starting.length && starting[e][0] < starting[s][0] + 12; ++e) near.add(starting[e][1]);
        if (near.size > most) {
          most = near.size;
          best = starting[s][0];
        }
      }
      let from = 0;
      if (best >= 0 && spans[best].start > EXCERPT_BEFORE) {
        from = spans[best].start - EXCERPT_BEFORE;
        const space = text.slice(from, spans[best].start).search(/\s/);
        if (space >= 0) from += space + 1;
        if (text.charCodeAt(from) >= 0xdc00 && text.charCodeAt(from) < 0xe000) ++from;
      }
      let to = Math.min(text.length, from + EXCERPT_LENGTH);
      if (text.charCodeAt(to - 1) >= 0xd800 && text.charCodeAt(to - 1) < 0xdc00) --to;
      const lead = from > 0 ? '\u2026 ' : '';
      const shown = lead + text.slice(from, to).replace(/[\s\0]/g, ' ') + (to < text.length ? ' \u2026' : '');
      // Pairs overlap: a run's marked words are one range, its characters shown once.
      const ranges = [];
      spans.forEach((span, place) => {
        if (!marked.has(place) || span.start < from || span.end > to) return;
        const range = [span.start - from + lead.length, span.end - from + lead.length];
        const last = ranges[ranges.length - 1];
        if (last !== undefined && range[0] < last[1]) last[1] = Math.max(last[1], range[1]);
        else ranges.push(range);
      });
      postMessage({ type: 'excerpt', id, doc, text: shown, ranges });
    }

    const report = (error) => {
      if (!broken) postMessage({ type: 'error', message: String(error?.message ?? error) });
    };
    onmessage = ({ data }) => {
      if (data.type === 'directory') {
        directory = readDirectory(data.text);
        // Without these no shard can be checked or excerpt read: said once, not as each
        // shard fails.
        if (typeof self.crypto?.subtle?.digest !== 'function' || typeof DecompressionStream !== 'function') fault('unsupported');
        else if (directory === null) fault('missing');
      } else if (data.type === 'shard') {
        arrived(data.name, data.base64).catch(report);
      } else if (data.type === 'query' && !broken) {
        latest = data.id;
        running = query(data.id, data.text).catch((error) => (broken ? undefined : report(error)));
      } else if (data.type === 'excerpt' && !broken) {
        running.then(() => excerpt(data.id, data.doc)).catch((error) => (broken ? undefined : report(error)));
      }
    };
  }

  // --- The page's side -------------------------------------------------------------------

  const search = document.getElementById('search');
  const placeholder = search.placeholder;
  search.placeholder = 'Search names, folders, previews and text';

  // What the reader is told of the index: nothing while it serves, else why it does not.
  // Empty, never hidden: a live region is announced only where it was there before it
  // spoke.
  const status = document.createElement('p');
  status.id = 'full-text-status';
  status.setAttribute('role', 'status');
  document.querySelector('header').append(status);
  let state = 'ready'; // or 'missing', 'changed', 'unsupported'
  function say(newState) {
    if (state !== 'ready') return;
    state = newState;
    status.textContent = '';
    if (state === 'missing') {
      search.placeholder = placeholder;
      status.append('The full text is missing (the folder mstext.files beside this page): only names, folders and previews are searched.');
    } else if (state === 'unsupported') {
      search.placeholder = placeholder;
      status.append('This browser cannot search the full text from this page: only names, folders and previews are searched.');
    } else {
      status.append('This page has changed on disk since it was opened: its full text no longer matches it. ');
      const reload = document.createElement('button');
      reload.type = 'button';
      reload.textContent = 'Reload';
      reload.addEventListener('click', () => location.reload());
      status.append(reload);
    }
    document.documentElement.dataset.fullText = state;
    pending = false;
    page.found(null);
  }
  // While the index serves, what the reader is told of the latest search's text matches:
  // where a prefix begins too many words, that they are not all.
  function tell(narrowed) {
    if (state !== 'ready') return;
    let text = '';
    if (narrowed !== null) {
      const { word, most } = narrowed;
      text = `Too many words begin with \u201c${word}\u201d to search the text for them all: ` +
        (most > 0 ? `it was searched for the ${most.toLocaleString()} most frequent.` : `it was searched for \u201c${word}\u201d as a whole word.`) +
        ' Type more of the word to find the others.';
    }
    if (status.textContent !== text) status.textContent = text;
  }

  let thread = null;
  let queryId = 0;
  let queryText = '';
  let pending = false;
  let loadedAny = false;
  let excerpts = new Map(); // entry -> { text, ranges }, of the latest search
  let asked = new Set();

  // A shard as a classic script from the folder beside the page; it calls
  // brenfoldFullText with its data.
  const loading = new Set();
  function load(name) {
    if (loading.has(name) || state !== 'ready') return;
    loading.add(name);
    const script = document.createElement('script');
    script.dataset.shard = name;
    script.src = `mstext.files/${name}.js`;
    script.addEventListener('load', () => {
      loading.delete(name);
      script.remove();
      // A file that ran without handing on its data (cut short, empty, not a shard) is not
      // the index this page was made with; its data would never come.
      if (!delivered.delete(name)) say('changed');
      else settle();
    });
    script.addEventListener('error', () => {
      loading.delete(name);
      script.remove();
      gone = true;
      settle();
    });
    document.head.append(script);
  }
  // Without any shard the folder is missing; one gone while another loads, or later, means
  // the index moved on. Told once the shards asked for together are in.
  let gone = false;
  function settle() {
    if (gone && (loadedAny || loading.size === 0)) say(loadedAny ? 'changed' : 'missing');
  }
  const delivered = new Set(); // shards whose script has called, until its load event
  window.brenfoldFullText = (base64) => {
    const name = document.currentScript?.dataset.shard;
    if (name === undefined || typeof base64 !== 'string' || thread === null) return;
    loadedAny = true;
    delivered.add(name);
    thread.postMessage({ type: 'shard', name, base64 });
  };

  function start() {
    const source = [
      "'use strict';",
      `const FOLD_TABLES = ${JSON.stringify(FOLD_TABLES)};`,
      `const foldText = (${makeFold})(FOLD_TABLES);`,
      `const { textWordSpans, isLoneCharacter } = (${makeTextWords})(FOLD_TABLES, foldText);`,
      `(${searchWorker})();`,
    ].join('\n');
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    try {
      thread = new Worker(url);
    } catch (error) {
      // A browser that refuses a worker from a Blob: the names are still searched.
      console.error(`full-text search: ${error.message}`);
      say('unsupported');
      return;
    } finally {
      URL.revokeObjectURL(url);
    }
    thread.onmessage = ({ data }) => {
      if (data.type === 'need') data.names.forEach(load);
      else if (data.type === 'missing' || data.type === 'changed' || data.type === 'unsupported') say(data.type);
      else if (data.type === 'found' && data.id === queryId) {
        pending = false;
        document.documentElement.dataset.fullText = 'done';
        tell(data.narrowed);
        page.found(data.matches);
      } else if (data.type === 'excerpt' && data.id === queryId) {
        excerpts.set(data.doc, { text: data.text, ranges: data.ranges });
        page.redraw();
      } else if (data.type === 'error') {
        console.error(`full-text search: ${data.message}`);
        say('changed');
      }
    };
    thread.onerror = (event) => {
      console.error(`full-text search: ${event.message}`);
      say('changed');
    };
  }
  // The worker starts once the page is idle after its load, so that the first search does
  // not wait for it; it reads nothing of the index before a search.
  window.addEventListener('load', () => requestIdleCallback(() => {
    if (thread === null && state === 'ready') start();
  }));
  let directorySent = false;

  const page = attach({
    // The text of a new search, the folder words left out. True where it differs from the
    // last: the last one's matches are gone.
    search(text) {
      if (text === queryText) return false;
      queryText = text;
      ++queryId;
      excerpts = new Map();
      asked = new Set();
      pending = false;
      if (text.trim() === '' || state !== 'ready') {
        tell(null);
        return true;
      }
      if (thread === null) start();
      if (thread === null) return true;
      if (!directorySent) {
        directorySent = true;
        thread.postMessage({ type: 'directory', text: block.textContent });
      }
      pending = true;
      document.documentElement.dataset.fullText = 'searching';
      thread.postMessage({ type: 'query', id: queryId, text });
      return true;
    },
    pending: () => pending,
    // A text match's excerpt, asked of the worker the first time.
    excerpt(index) {
      const known = excerpts.get(index);
      if (known !== undefined) return known;
      if (!asked.has(index) && state === 'ready' && thread !== null) {
        asked.add(index);
        thread.postMessage({ type: 'excerpt', id: queryId, doc: index });
      }
      return null;
    },
  });
})();
