#!/usr/bin/env python3
"""Makes the search fold's tables from the Unicode Character Database (Debian's
unicode-data): one C++ source for the core and one JavaScript source for the searchable
page, so that both fold alike.

The fold of one code point: its NFKC_Casefold mapping (full case folding, NFKC, default
ignorables dropped), then, for a Latin, Greek or Cyrillic letter, its canonical
decomposition without its non-spacing marks, then the letters that Unicode gives no
decomposition but readers take for a plain one (ł, ø, æ, đ ...). NUL folds to nothing.
The words' tables too: the code points that words are made of (letters, marks and
numbers), and those of Han, kana and Hangul, whose words are pairs of characters.
At run time a non-spacing mark that follows a Latin, Greek or Cyrillic letter is dropped,
and one that follows another script's letter composes with it where Unicode composes
them, as NFC would.

    generate_fold_tables.py UCD_FOLDER OUT.cpp OUT.js
"""
import os
import sys

SCRIPTS = ('Latin', 'Greek', 'Cyrillic')
# The scripts written without spaces between words (and Hangul, whose words are not split
# from their particles); the prolonged sound mark, of no script, is written inside kana words.
PAIR_SCRIPTS = ('Han', 'Hiragana', 'Katakana', 'Hangul')
PAIR_EXTRAS = (0x30FC,)
# Letters without a decomposition, and what they fold to (after case folding).
PLAIN_LETTERS = {
    0x0142: 'l',  # ł
    0x00F8: 'o',  # ø
    0x00E6: 'ae',  # æ
    0x0111: 'd',  # đ
    0x0153: 'oe',  # œ
    0x0127: 'h',  # ħ
    0x0167: 't',  # ŧ
    0x0180: 'b',  # ƀ
    0x0131: 'i',  # ı
}


def ranges(path, wanted):
    """Code points of the lines of a UCD property file whose second field is in `wanted`."""
    found = {}
    with open(path, encoding='utf-8') as lines:
        for line in lines:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            fields = [field.strip() for field in line.split(';')]
            if fields[1] not in wanted:
                continue
            first, _, last = fields[0].partition('..')
            for code in range(int(first, 16), int(last or first, 16) + 1):
                found[code] = fields
    return found


def main():
    ucd, out_cpp, out_js = sys.argv[1:4]
    categories = {}
    combining = {}
    decompositions = {}  # canonical only
    with open(os.path.join(ucd, 'UnicodeData.txt'), encoding='utf-8') as lines:
        previous = None
        for line in lines:
            fields = line.split(';')
            code = int(fields[0], 16)
            if fields[1].endswith(', Last>') and previous is not None:
                for inner in range(previous + 1, code + 1):
                    categories[inner] = fields[2]
            categories[code] = fields[2]
            combining[code] = int(fields[3])
            if fields[5] and not fields[5].startswith('<'):
                decompositions[code] = [int(part, 16) for part in fields[5].split()]
            previous = code

    props = os.path.join(ucd, 'DerivedNormalizationProps.txt')
    nfkc_cf = {code: fields[2] for code, fields in ranges(props, {'NFKC_CF'}).items()}
    excluded = set(ranges(props, {'Full_Composition_Exclusion'}))
    scripts = ranges(os.path.join(ucd, 'Scripts.txt'), set(SCRIPTS) | set(PAIR_SCRIPTS))
    script_of = {code: fields[1] for code, fields in scripts.items() if fields[1] in SCRIPTS}
    pair_codes = {code for code, fields in scripts.items() if fields[1] in PAIR_SCRIPTS}
    pair_codes.update(PAIR_EXTRAS)

    def is_mark(code):
        return categories.get(code) == 'Mn'

    def is_lgc_letter(code):
        return code in script_of and categories.get(code, '').startswith('L')

    def decompose(code):
        if code in decompositions:
            return [part for piece in decompositions[code] for part in decompose(piece)]
        return [code]

    def fold(code):
        if code == 0:
            return []
        mapped = nfkc_cf.get(code)
        codes = [int(part, 16) for part in mapped.split()] if mapped is not None else [code]
        out = []
        for piece in codes:
            parts = decompose(piece)
            if is_lgc_letter(parts[0]):
                out.append(parts[0])
                # Marks of the letter go; anything else it decomposed to stays.
                out.extend(part for part in parts[1:] if not is_mark(part))
            elif is_mark(piece) and out and is_lgc_letter(out[-1]):
                continue
            else:
                out.append(piece)
        plain = []
        for piece in out:
            if piece in PLAIN_LETTERS:
                plain.extend(ord(letter) for letter in PLAIN_LETTERS[piece])
            else:
                plain.append(piece)
        return plain

    mapping = {}
    for code in range(0x110000):
        if 0xD800 <= code <= 0xDFFF:
            continue
        if code not in nfkc_cf and code not in decompositions and code not in PLAIN_LETTERS \
                and code != 0:
            continue
        folded = fold(code)
        if folded != [code]:
            mapping[code] = folded

    # Letters of the three scripts (after which marks go) and the non-spacing marks, as
    # ranges; the pairs of another script's letter and a mark that compose.
    def as_ranges(codes):
        out = []
        for code in sorted(codes):
            if out and out[-1][1] == code - 1:
                out[-1][1] = code
            else:
                out.append([code, code])
        return out

    lgc = as_ranges(code for code in categories if is_lgc_letter(code))
    marks = as_ranges(code for code in categories if is_mark(code))
    compose = []
    for code, parts in sorted(decompositions.items()):
        if len(parts) != 2 or code in excluded or combining.get(parts[0], 0) != 0:
            continue
        if is_lgc_letter(parts[0]) or not is_mark(parts[1]) or code in mapping:
            continue
        if parts[0] in mapping:
            continue
        compose.append((parts[0], parts[1], code))

    word_codes = as_ranges(code for code, category in categories.items()
                           if category[0] in 'LMN')
    pairs = as_ranges(code for code in pair_codes if categories.get(code, 'Cn')[0] in 'LMN')
    words = {'kWordCodes': word_codes, 'kPairCodes': pairs}
    write_cpp(out_cpp, mapping, lgc, marks, compose, words)
    write_js(out_js, mapping, lgc, marks, compose, words)


def write_cpp(path, mapping, lgc, marks, compose, words):
    pool = []
    rows = []
    for code, folded in sorted(mapping.items()):
        rows.append(f'{{0x{code:X}, {len(pool)}, {len(folded)}}}')
        pool.extend(folded)
    with open(path, 'w', encoding='ascii') as out:
        out.write('// Made by generate_fold_tables.py from the Unicode Character Database.\n')
        out.write('#include "indexing/fold/fold_tables.h"\n\n')
        out.write('namespace brenfold::fold_tables {\n\n')
        out.write('const char32_t kPool[] = {\n')
        for i in range(0, len(pool), 12):
            out.write('    ' + ', '.join(f'0x{c:X}' for c in pool[i:i + 12]) + ',\n')
        out.write('};\n')
        out.write('const Mapping kMappings[] = {\n')
        for i in range(0, len(rows), 6):
            out.write('    ' + ', '.join(rows[i:i + 6]) + ',\n')
        out.write('};\n')
        out.write(f'const std::size_t kMappingCount = {len(rows)};\n')
        for name, table in (('kLetters', lgc), ('kMarks', marks), *words.items()):
            out.write(f'const Range {name}[] = {{\n')
            for i in range(0, len(table), 6):
                out.write('    ' + ', '.join(f'{{0x{a:X}, 0x{b:X}}}' for a, b in table[i:i + 6]) + ',\n')
            out.write('};\n')
            out.write(f'const std::size_t {name[0:2]}{name[2:]}Count = {len(table)};\n')
        out.write('const Composition kCompositions[] = {\n')
        for i in range(0, len(compose), 4):
            out.write('    ' + ', '.join(f'{{0x{a:X}, 0x{b:X}, 0x{c:X}}}' for a, b, c in compose[i:i + 4]) + ',\n')
        out.write('};\n')
        out.write(f'const std::size_t kCompositionCount = {len(compose)};\n\n')
        out.write('}  // namespace brenfold::fold_tables\n')


def base36(number):
    digits = '0123456789abcdefghijklmnopqrstuvwxyz'
    out = ''
    while True:
        number, digit = divmod(number, 36)
        out = digits[digit] + out
        if number == 0:
            return out


def write_js(path, mapping, lgc, marks, compose, words):
    # Mappings as runs: a run of code points each one after the last, whose single code
    # point folds each one after the last's, is "gap.count.first"; any other "gap.-codes".
    # Numbers are base 36, gaps from the last code point of the run before.
    entries = []
    items = sorted(mapping.items())
    last = 0
    i = 0
    while i < len(items):
        code, folded = items[i]
        j = i + 1
        if len(folded) == 1:
            while j < len(items) and items[j][0] == code + (j - i) and \
                    len(items[j][1]) == 1 and items[j][1][0] == folded[0] + (j - i):
                j += 1
        if j - i > 1:
            entries.append(f'{base36(code - last)}.{base36(j - i)}.{base36(folded[0])}')
        else:
            entries.append(f'{base36(code - last)}.-' + '.'.join(base36(c) for c in folded))
        last = items[j - 1][0]
        i = j

    def range_text(table):
        out = []
        previous = 0
        for a, b in table:
            out.append(f'{base36(a - previous)}.{base36(b - a)}')
            previous = b
        return ' '.join(out)

    compose_text = ' '.join(f'{base36(a)}.{base36(b)}.{base36(c)}' for a, b, c in compose)
    with open(path, 'w', encoding='ascii') as out:
        out.write('// Made by generate_fold_tables.py from the Unicode Character Database.\n')
        out.write('const FOLD_TABLES = {\n')
        out.write(f"  mappings: '{' '.join(entries)}',\n")
        out.write(f"  letters: '{range_text(lgc)}',\n")
        out.write(f"  marks: '{range_text(marks)}',\n")
        out.write(f"  compositions: '{compose_text}',\n")
        out.write(f"  wordCodes: '{range_text(words['kWordCodes'])}',\n")
        out.write(f"  pairCodes: '{range_text(words['kPairCodes'])}',\n")
        out.write('};\n')


if __name__ == '__main__':
    main()
