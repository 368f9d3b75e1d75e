// The search's fold, as the core folds (indexing/text_fold.h), from the same tables
// (FOLD_TABLES, made at build time and placed before this script): full case folding and
// NFKC, the non-spacing marks of Latin, Greek and Cyrillic letters dropped, other scripts'
// marks kept (composed with their letter as NFC composes them), NUL dropped. Made by a
// function of the tables alone, whose source the full-text search's worker takes too.
function makeFold(tables) {
  const numbers = (text) => text.split('.').map((digits) => parseInt(digits, 36));
  const mappings = new Map();
  let code = 0;
  for (const entry of tables.mappings.split(' ')) {
    const [gap, second, ...rest] = entry.split('.');
    code += parseInt(gap, 36);
    if (second.startsWith('-')) {
      const folded = [second.slice(1), ...rest].filter((digits) => digits !== '');
      mappings.set(code, String.fromCodePoint(...folded.map((digits) => parseInt(digits, 36))));
    } else {
      const count = parseInt(second, 36);
      const first = parseInt(rest[0], 36);
      for (let i = 0; i < count; ++i) mappings.set(code + i, String.fromCodePoint(first + i));
      code += count - 1;
    }
  }
  // 1: a letter of Latin, Greek or Cyrillic; 2: a non-spacing mark.
  const kinds = new Uint8Array(0x110000);
  for (const [name, kind] of [['letters', 1], ['marks', 2]]) {
    let last = 0;
    for (const range of tables[name].split(' ')) {
      const [gap, span] = numbers(range);
      const first = last + gap;
      kinds.fill(kind, first, first + span + 1);
      last = first + span;
    }
  }
  const compositions = new Map();
  for (const entry of tables.compositions.split(' ')) {
    const [letter, mark, composed] = numbers(entry);
    compositions.set(letter * 0x110000 + mark, composed);
  }

  // Code points not plain ASCII (which folds to itself but for A-Z and NUL), a run at a
  // time, with the character before the run, with which a mark may compose.
  const SPECIAL = /[\x01-\x7f]?[A-Z\0\u0080-\u{10ffff}]+/gu;
  const ASCII_UPPER = /[A-Z]/;
  function foldRun(run) {
    const out = [];
    let last = -1;
    const emit = (point) => {
      if (last >= 0 && kinds[point] === 2) {
        if (kinds[last] === 1) return;
        const composed = compositions.get(last * 0x110000 + point);
        if (composed !== undefined) {
          out[out.length - 1] = String.fromCodePoint(composed);
          last = composed;
          return;
        }
      }
      out.push(String.fromCodePoint(point));
      last = point;
    };
    for (const character of run) {
      const point = character.codePointAt(0);
      const folded = mappings.get(point);
      if (folded === undefined) {
        emit(point);
      } else {
        for (const piece of folded) emit(piece.codePointAt(0));
      }
    }
    return out.join('');
  }
  return (text) => {
    if (!ASCII_UPPER.test(text) && !/[^\x01-\x7f]/.test(text)) return text;
    return text.replace(SPECIAL, foldRun);
  };
}
const foldText = makeFold(FOLD_TABLES);
