#!/usr/bin/env python3
"""A corpus for the full-text page's benchmark, the same for the same arguments: DOCS
documents of about WORDS words each from a vocabulary of VOCABULARY made-up words drawn with
a Zipf distribution, a tenth of them Japanese (in Shift_JIS or UTF-8); .txt in UTF-8 and
UTF-16, some .htm with markup, scripts and styles, some .mht. A hundred folders. Words
chosen for the searches go to QUERIES.json beside the tree: rare ones (in at most 10
documents), a common one (in about 30 % of them) and a two-word phrase.

  make_text_corpus.py DEST [--docs N] [--words N] [--vocabulary N] [--seed N]
"""
import argparse
import bisect
import itertools
import json
import pathlib
import random

SYLLABLES = [c + v for c in "bdfgklmnprstvz" for v in "aeiou"]
KANA = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
KANJI = "日本東京大阪会議金曜月火水木土年時間人生活学校先電話手紙仕事家族友達海山川空"


def made_up(index):
    word = ""
    index += 1
    while index > 0:
        index, digit = divmod(index, len(SYLLABLES))
        word += SYLLABLES[digit]
    return word


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dest")
    parser.add_argument("--docs", type=int, default=20000)
    parser.add_argument("--words", type=int, default=300)
    parser.add_argument("--vocabulary", type=int, default=200000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    vocabulary = [made_up(i) for i in range(args.vocabulary)]
    weights = list(itertools.accumulate(1 / (rank + 1) for rank in range(args.vocabulary)))
    total = weights[-1]
    # The common word: the one a document of WORDS words holds with a chance of about 30 %.
    common = min(range(args.vocabulary), key=lambda r: abs(1 - (1 - (1 / (r + 1)) / total) ** args.words - 0.3))
    # A rare word of its own for each 997 documents, in three of them.
    rare = [f"qx{made_up(i)}" for i in range(args.docs // 997 + 1)]  # no word of the vocabulary holds q or x
    phrase = [vocabulary[3], vocabulary[7]]
    root = pathlib.Path(args.dest)
    for doc in range(args.docs):
        folder = root / f"f{doc % 100:02d}" / f"g{doc % 7}"
        folder.mkdir(parents=True, exist_ok=True)
        japanese = doc % 10 == 9
        if japanese:
            words = ["".join(rng.choice(KANJI + KANA) for _ in range(rng.randint(2, 4))) for _ in range(args.words // 3)]
            text = "".join(w + ("。\n" if rng.random() < 0.1 else "、" if rng.random() < 0.2 else "") for w in words)
        else:
            picks = [vocabulary[bisect.bisect_left(weights, rng.random() * total)] for _ in range(args.words)]
            # Past the first four lines, which the preview shows: found in the text alone.
            after = min(60, len(picks))
            if doc % 5 == 0:
                at = rng.randrange(after, len(picks) + 1)
                picks[at:at] = phrase
            if doc % 997 < 3:
                picks.insert(rng.randrange(after, len(picks) + 1), rare[doc // 997])
            lines = [" ".join(picks[i:i + 12]) for i in range(0, len(picks), 12)]
            text = "\n".join(lines) + "\n"
        kind = doc % 50
        name = folder / f"doc{doc:06d}"
        if kind < 5:
            body = text.replace("&", "&amp;").replace("<", "&lt;").replace("\n", "</p>\n<p>")
            markup = (f"<html><head><title>Document {doc}</title><style>p {{ margin: 0 }}</style>"
                      f"<script>var n = {doc};</script></head><body><p>{body}</p></body></html>\n")
            name.with_suffix(".htm").write_bytes(markup.encode("utf-8"))
        elif kind == 5:
            mime = ("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
                    "Content-Transfer-Encoding: 8bit\r\n\r\n" + text)
            name.with_suffix(".mht").write_bytes(mime.encode("utf-8"))
        elif japanese and kind % 2 == 1:
            name.with_suffix(".txt").write_bytes(text.encode("shift_jis"))
        elif kind < 10:
            name.with_suffix(".txt").write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))
        else:
            name.with_suffix(".txt").write_bytes(text.encode("utf-8"))
    queries = {"rare": rare[:max(1, min(5, args.docs // 997))], "common": vocabulary[common], "phrase": " ".join(phrase)}
    (root.parent / f"{root.name}.queries.json").write_text(json.dumps(queries))


if __name__ == "__main__":
    main()
