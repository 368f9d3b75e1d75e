#!/usr/bin/env python3
"""A full-text page for the browser tests and benchmarks, made without brenfold-cli's own
index: brenfold-cli --searchable writes the page; this adds the full-text directory block,
the second script (full_text.js as the build embeds it) and the full-text Content Security
Policy, and writes the index's W, L and E shards into mstext.files/ beside it.

The documents' text is read simply (a byte-order mark, else UTF-8, Shift_JIS or cp1252;
an .htm's text outside its tags, scripts and styles; an .mht's text parts): the page's
search is what is under test, not the reading. The words are the page's own (textWords, run
in Node from BRENFOLD_FOLD_SCRIPT), so that the index holds the words the page looks for.

  full_text_fixture.py BRENFOLD_CLI TEXT_FOLDER OUTPUT_FOLDER [--shard-bytes N]
      [--excerpt-bytes N] [--lengths-per-shard N] [--excerpts-per-shard N] [--generation N]
"""
import argparse
import base64
import email
import email.policy
import hashlib
import html
import html.parser
import json
import os
import pathlib
import re
import subprocess
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
FULL_TEXT_SCRIPT = HERE.parent.parent / "src" / "indexing" / "searchable_page" / "full_text.js"
MOST_PLACES = 4096


def varint(value):
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def decode(data):
    for bom, codec in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
        if data.startswith(bom):
            return data[len(bom):].decode(codec, "replace")
    for codec in ("utf-8", "shift_jis"):
        try:
            return data.decode(codec)
        except UnicodeDecodeError:
            pass
    return data.decode("cp1252", "replace")


class HtmlText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.pieces = []
        self.skipping = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.skipping += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style") and self.skipping > 0:
            self.skipping -= 1

    def handle_data(self, data):
        if not self.skipping:
            self.pieces.append(data)


def html_text(markup):
    parser = HtmlText()
    parser.feed(markup)
    parser.close()
    return "\n".join(parser.pieces)


def document_text(path):
    try:
        data = path.read_bytes()
    except OSError:
        return ""
    suffix = path.suffix.lower()
    if suffix == ".txt":
        return decode(data)
    if suffix in (".htm", ".html"):
        return html_text(decode(data))
    if suffix == ".mht":
        message = email.message_from_bytes(data, policy=email.policy.compat32)
        pieces = []
        for part in message.walk():
            kind = part.get_content_type()
            if kind not in ("text/html", "text/plain"):
                continue
            payload = part.get_payload(decode=True) or b""
            text = payload.decode(part.get_content_charset() or "utf-8", "replace")
            pieces.append(html_text(text) if kind == "text/html" else text)
        return "\n".join(pieces)
    return ""


def block(page, opening):
    start = page.index(opening) + len(opening)
    return page[start:page.index("</script>", start)]


def entry_paths(page, root):
    """Each entry's file, in the page's list order."""
    folder_lines = [line for line in block(page, '<script type="text/plain" id="folders">').split("\n") if line]
    folders = [html.unescape(line.split("\t")[0]) for line in folder_lines[1:]]
    paths = []
    for match in re.finditer(r'<script type="text/plain" class="entries">\n(.*?)</script>', page, re.S):
        folder = 0
        for line in match.group(1).split("\n"):
            if not line:
                continue
            fields = line.split("\t")
            if fields[0]:
                folder = int(fields[0])
            paths.append(pathlib.Path(root + folders[folder]) / html.unescape(fields[4]))
    return paths


def text_words(texts):
    """The page's own words of each text (textWords, in Node)."""
    fold_script = os.environ.get("BRENFOLD_FOLD_SCRIPT")
    if not fold_script or not os.path.exists(fold_script):
        sys.exit(f"full_text_fixture.py: no fold script (BRENFOLD_FOLD_SCRIPT={fold_script or ''})")
    program = (
        "const fs = require('fs');"
        f"const textWords = new Function(fs.readFileSync({json.dumps(fold_script)}, 'utf8') + '\\nreturn textWords;')();"
        "const texts = JSON.parse(fs.readFileSync(0, 'utf8'));"
        "process.stdout.write(JSON.stringify(texts.map(textWords)));"
    )
    run = subprocess.run(["node", "-e", program], input=json.dumps(texts).encode(), capture_output=True, check=True)
    return json.loads(run.stdout)


def excerpt_of(text, limit):
    """The beginning of the text, at most `limit` bytes, cut after a space."""
    data = text.encode("utf-8")
    if len(data) <= limit:
        return data
    cut = data[:limit].decode("utf-8", "ignore")
    space = max(cut.rfind(" "), cut.rfind("\n"), cut.rfind("\t"))
    return cut[: space + 1].encode("utf-8") if space >= 0 else b""


def word_shards(postings, limit):
    """W shards: [(first word, data)], records cut between documents where one does not fit."""
    shards = []
    data = bytearray()
    first_word = None

    def close():
        nonlocal data, first_word
        if data:
            shards.append((first_word, bytes(data)))
        data = bytearray()
        first_word = None

    for word in sorted(postings, key=lambda w: w.encode("utf-8")):
        key = word.encode("utf-8")
        pieces = []
        for doc, places in postings[word]:
            body = bytearray(varint(len(places)))
            last = 0
            for place in places:
                body += varint(place - last)
                last = place
            pieces.append((doc, bytes(body)))
        at = 0
        while at < len(pieces):
            record = bytearray()
            count = 0
            previous = None
            head = varint(len(key)) + key
            while at < len(pieces):
                doc, body = pieces[at]
                posting = varint(doc if previous is None else doc - previous - 1) + body
                size = len(data) + len(head) + 10 + len(record) + len(posting)
                if count > 0 and size > limit:
                    break
                if count == 0 and data and size > limit:
                    close()
                record += posting
                previous = doc
                count += 1
                at += 1
            if first_word is None:
                first_word = key
            data += head + varint(count) + varint(len(record)) + record
            if at < len(pieces):
                close()
    close()
    return shards


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("root")
    parser.add_argument("out")
    parser.add_argument("--shard-bytes", type=int, default=4 * 1024 * 1024)
    parser.add_argument("--excerpt-bytes", type=int, default=2048)
    parser.add_argument("--lengths-per-shard", type=int, default=200000)
    parser.add_argument("--excerpts-per-shard", type=int, default=64)
    parser.add_argument("--generation", type=int, default=1)
    args = parser.parse_args()

    subprocess.run([args.cli, "--searchable", args.root, args.out], check=True, stdout=subprocess.DEVNULL)
    page_path = pathlib.Path(args.out) / "mstext.htm"
    page = page_path.read_text("utf-8")
    paths = entry_paths(page, args.root)
    texts = [document_text(path) for path in paths]
    words = text_words(texts)

    postings = {}
    for doc, doc_words in enumerate(words):
        places = {}
        for place, word in enumerate(doc_words):
            places.setdefault(word, []).append(place)
        for word, kept in places.items():
            postings.setdefault(word, []).append((doc, kept[:MOST_PLACES]))

    files = pathlib.Path(args.out) / "mstext.files"
    files.mkdir(exist_ok=True)
    lines = [f"brenfold-full-text\t1\t{args.generation}\t{len(paths)}\t{args.excerpt_bytes}"]

    def write(data):
        sha = hashlib.sha256(data).hexdigest()
        script = f'brenfoldFullText("{base64.b64encode(data).decode()}");\n'
        (files / f"{sha[:32]}.js").write_text(script)
        return sha

    for first, data in word_shards(postings, args.shard_bytes):
        lines.append(f"W\t{write(data)}\t{first.hex()}")
    for first in range(0, len(paths), args.lengths_per_shard):
        count = min(args.lengths_per_shard, len(paths) - first)
        data = b"".join(varint(len(w)) for w in words[first:first + count])
        lines.append(f"L\t{write(data)}\t{first}\t{count}")
    for first in range(0, len(paths), args.excerpts_per_shard):
        count = min(args.excerpts_per_shard, len(paths) - first)
        content = bytearray()
        for text in texts[first:first + count]:
            excerpt = excerpt_of(text, args.excerpt_bytes)
            content += varint(len(excerpt)) + excerpt
        lines.append(f"E\t{write(zlib.compress(bytes(content)))}\t{first}\t{count}")

    # As the build embeds it: no carriage returns, a line end at the end.
    script = FULL_TEXT_SCRIPT.read_text("utf-8").replace("\r", "")
    if not script.endswith("\n"):
        script += "\n"
    digest = base64.b64encode(hashlib.sha256(("\n" + script).encode("utf-8")).digest()).decode()

    ranks_end = page.index("</script>\n", page.index('<script type="text/plain" id="ranks">')) + len("</script>\n")
    directory = '<script type="text/plain" id="full-text">\n' + "".join(line + "\n" for line in lines) + "</script>\n"
    page = page[:ranks_end] + directory + page[ranks_end:]
    script_start = page.index("<script>\n", ranks_end)
    script_end = page.index("</script>\n", script_start) + len("</script>\n")
    page = page[:script_end] + "<script>\n" + script + "</script>\n" + page[script_end:]
    page, replaced = re.subn(r"(script-src 'sha256-[^']+')", rf"\1 'sha256-{digest}' 'self'; worker-src blob:", page, count=1)
    if replaced != 1:
        sys.exit("full_text_fixture.py: no script-src in the page's policy")
    page_path.write_text(page, "utf-8")


if __name__ == "__main__":
    main()
