// The words of the full text, as the core makes them (indexing/full_text/words.h), from the
// fold's tables (FOLD_TABLES): the text folded, then runs of letters, marks and numbers; in
// Han, kana and Hangul each two characters side by side (a character with its marks), and
// a run of one such character as itself; a run past 64 code points a word of each 64.
const textWords = ((tables) => {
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
  return (text) => {
    const words = [];
    let run = [];
    let before = '';
    let current = '';
    const endRun = () => {
      if (run.length > 0) words.push(run.join(''));
      run = [];
    };
    const endPairs = () => {
      if (current !== '') words.push(before + current);
      before = '';
      current = '';
    };
    for (const character of foldText(text)) {
      const kind = kinds[character.codePointAt(0)];
      if (!(kind & 1)) {
        endRun();
        endPairs();
      } else if (kind & 2) {
        endRun();
        if (current !== '') {
          if (before !== '') words.push(before + current);
          before = current;
        }
        current = character;
      } else if (current !== '' && kind & 4) {
        current += character;
      } else {
        endPairs();
        run.push(character);
        if (run.length === LONGEST) endRun();
      }
    }
    endRun();
    endPairs();
    return words;
  };
})(FOLD_TABLES);
