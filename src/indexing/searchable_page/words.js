// The words of the full text, as the core makes them (indexing/full_text/words.h), from the
// fold's tables (FOLD_TABLES): the text folded, then runs of letters, marks and numbers; in
// Han, kana and Hangul each two characters side by side (a character with its marks), and
// a run of one such character as itself; a run past 64 code points a word of each 64.
// Made by a function of the tables and the fold alone, whose source the full-text search's
// worker takes too. textWordSpans gives each word with where it stands in the text itself
// (UTF-16 offsets), to mark it there.
function makeTextWords(tables, foldText) {
  const LONGEST = 64;
  // 1: of words; 2: of words, of the pair scripts; 4: a non-spacing mark.
  const kinds = new Uint8Array(0x110000);
  const mark = (name, kind) => {
    let last = 0;
    for (const range of tables[name].split(' ')) {
      const [gap, span] = range.split('.').map((digits) => parseInt(digits, 36));
      const first = last + gap;
      for (let code = first; code <= first + span; ++code) kinds[code] |= kind;
      last = first + span;
    }
  };
  mark('wordCodes', 1);
  mark('pairCodes', 2);
  mark('marks', 4);

  // Calls word(text, first, end) for each word of the folded text, with its UTF-16 offsets
  // there.
  function split(folded, word) {
    let run = '';
    let runLength = 0; // code points
    let runStart = 0;
    let runEnd = 0;
    let before = '';
    let beforeStart = 0;
    let current = '';
    let currentStart = 0;
    let currentEnd = 0;
    const endRun = () => {
      if (run !== '') word(run, runStart, runEnd);
      run = '';
      runLength = 0;
    };
    const endPairs = () => {
      if (current !== '') word(before + current, before !== '' ? beforeStart : currentStart, currentEnd);
      before = '';
      current = '';
    };
    let at = 0;
    for (const character of folded) {
      const next = at + character.length;
      const kind = kinds[character.codePointAt(0)];
      if (!(kind & 1)) {
        endRun();
        endPairs();
      } else if (kind & 2) {
        endRun();
        if (current !== '') {
          if (before !== '') word(before + current, beforeStart, currentEnd);
          before = current;
          beforeStart = currentStart;
        }
        current = character;
        currentStart = at;
        currentEnd = next;
      } else if (current !== '' && kind & 4) {
        current += character;
        currentEnd = next;
      } else {
        endPairs();
        if (run === '') runStart = at;
        run += character;
        runEnd = next;
        if (++runLength === LONGEST) endRun();
      }
      at = next;
    }
    endRun();
    endPairs();
  }

  function textWords(text) {
    const words = [];
    split(foldText(text), (word) => words.push(word));
    return words;
  }

  // The text folded a piece at a time, each piece a character and the marks that fold with
  // it, so that each folded unit knows the piece of the text it came from.
  function textWordSpans(text) {
    const pieces = [];
    for (let i = 0; i < text.length;) {
      const next = i + (text.codePointAt(i) > 0xffff ? 2 : 1);
      const first = foldText(text.slice(i, next)).codePointAt(0);
      if (pieces.length > 0 && first !== undefined && kinds[first] & 4) pieces[pieces.length - 1][1] = next;
      else pieces.push([i, next]);
      i = next;
    }
    let folded = '';
    const from = [];
    const to = [];
    for (const [start, end] of pieces) {
      const piece = foldText(text.slice(start, end));
      for (let k = 0; k < piece.length; ++k) {
        from.push(start);
        to.push(end);
      }
      folded += piece;
    }
    const spans = [];
    split(folded, (word, first, end) => spans.push({ word, start: from[first], end: to[end - 1] }));
    return spans;
  }

  // Whether the word is one character of Han, kana or Hangul (with its marks): such a
  // character begins its pairs as well as standing alone.
  function isLoneCharacter(word) {
    const first = word.codePointAt(0);
    if (first === undefined || !(kinds[first] & 2)) return false;
    for (const character of word.slice(first > 0xffff ? 2 : 1)) if (!(kinds[character.codePointAt(0)] & 4)) return false;
    return true;
  }

  return { textWords, textWordSpans, isLoneCharacter };
}
const { textWords, textWordSpans } = makeTextWords(FOLD_TABLES, foldText);
