#!/usr/bin/env python3
"""Reads a list of brenfold-cli --list back with Python's own parsers and checks it against
the found entries and the files themselves: read_list.py FORMAT LIST TEXT_FOLDER FOUND,
where FOUND holds the found lines of brenfold-cli -0. Prints "ok N" for N entries, or what
is wrong."""
import csv
import datetime
import hashlib
import json
import os
import re
import sys

BOUND = 1024
BULK_BYTES = 8 * 1024 * 1024
FIELDS = ["path", "raw", "name", "folder", "size", "modified", "preview", "truncated", "encoding"]


def fail(message):
    print(message)
    sys.exit(1)


def own_bytes(record):
    raw = record["raw"]
    if raw is None:
        return record["path"].encode("utf-8")
    out = bytearray()
    for part in re.finditer(r"\\\\|\\x([0-9A-F]{2})|[^\\]+|\\", raw):
        text = part.group(0)
        if text == "\\\\":
            out += b"\\"
        elif part.group(1):
            out.append(int(part.group(1), 16))
        elif text == "\\":
            fail("a lone escape in raw: %r" % raw)
        else:
            out += text.encode("utf-8")
    return bytes(out)


def read_ndjson(data):
    if data and not data.endswith(b"\n"):
        fail("the list does not end with a line end")
    return [json.loads(line) for line in data.decode("utf-8").split("\n")[:-1]]


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as file:
        reader = csv.DictReader(file)
        if reader.fieldnames != FIELDS:
            fail("header %r" % reader.fieldnames)
        records = []
        for row in reader:
            record = {key: (value if value != "" else None) for key, value in row.items()}
            record["path"] = row["path"]
            record["name"] = row["name"]
            record["folder"] = row["folder"]
            if record["size"] is not None:
                record["size"] = int(record["size"])
            if record["truncated"] is not None:
                record["truncated"] = {"true": True, "false": False}[record["truncated"]]
            # An empty field is no preview, or an empty one where truncated tells of one (CSV
            # cannot tell that from a preview of one empty line).
            if record["preview"] is not None:
                record["preview"] = record["preview"].split("\n")
            elif record["truncated"] is not None:
                record["preview"] = []
            records.append(record)
        return records


def read_bulk(path):
    records = []
    number = 1
    while os.path.exists("%s.%04d" % (path, number)):
        with open("%s.%04d" % (path, number), "rb") as file:
            data = file.read()
        if len(data) > BULK_BYTES:
            fail("%s.%04d holds %d bytes" % (path, number, len(data)))
        lines = read_ndjson(data)
        if len(lines) % 2 != 0:
            fail("an action without its document in file %d" % number)
        for action, document in zip(lines[0::2], lines[1::2]):
            expected_id = hashlib.sha256(own_bytes(document)).hexdigest()
            if action != {"index": {"_id": expected_id}}:
                fail("action %r for %r" % (action, document["path"]))
            records.append(document)
        number += 1
    print("files", number - 1)
    return records


def rfc3339(nanoseconds):
    seconds, fraction = divmod(nanoseconds, 1000000000)
    text = datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime(
        "%Y-%m-%dT%H:%M:%S")
    if fraction:
        digits = "%09d" % fraction
        while digits.endswith("000"):
            digits = digits[:-3]
        text += "." + digits
    return text + "Z"


def expected_preview(path):
    """The preview of a UTF-8 file with LF line ends, or None where it is of another kind."""
    with open(path, "rb") as file:
        start = file.read(64 * 1024)
    if b"\r" in start or b"\x1a" in start:
        return None
    try:
        text = start.decode("utf-8")
    except UnicodeDecodeError:
        return None
    lines = text.split("\n") if text else []
    if text.endswith("\n"):
        lines = lines[:-1]
    lines = lines[:4]
    kept, left = [], BOUND
    for line in lines:
        if len(line) <= left:
            kept.append(line)
            left -= len(line)
            continue
        if left == 0 and kept:
            kept[-1] += "\u2026"
        else:
            kept.append(line[:left] + "\u2026")
        return kept, True
    return kept, False


def main():
    form, path, text_folder, found_path = sys.argv[1:5]
    if form == "ndjson":
        with open(path, "rb") as file:
            records = read_ndjson(file.read())
    elif form == "csv":
        records = read_csv(path)
    else:
        records = read_bulk(path)
    with open(found_path, "rb") as file:
        found = [entry[1:] for entry in file.read().split(b"\0")[:-1]]
    if [own_bytes(record) for record in records] != found:
        fail("paths %r, found %r" % ([own_bytes(r) for r in records], found))
    for record in records:
        if set(record) != set(FIELDS):
            fail("fields %r" % sorted(record))
        own = own_bytes(record)
        if record["name"] != record["path"].rsplit("/", 1)[-1]:
            fail("name of %r" % record["path"])
        if record["folder"] != ("/".join(record["path"].split("/")[:-1])):
            fail("folder of %r" % record["path"])
        if (record["raw"] is None) != (own == own.decode("utf-8", "replace").encode("utf-8")):
            fail("raw of %r" % record["path"])
        full = os.path.join(os.fsencode(text_folder), own)
        status = os.stat(full)
        is_file = os.path.isfile(full)
        if record["size"] != (status.st_size if is_file else None):
            fail("size %r of %r" % (record["size"], record["path"]))
        if record["modified"] != rfc3339(status.st_mtime_ns):
            fail("modified %r of %r, not %r" % (record["modified"], record["path"],
                                                rfc3339(status.st_mtime_ns)))
        text_file = is_file and own.lower().endswith(b".txt")
        if text_file != (record["preview"] is not None):
            fail("preview of %r: %r" % (record["path"], record["preview"]))
        if text_file:
            expected = expected_preview(full)
            if expected is not None and (record["preview"], record["truncated"]) != expected:
                fail("preview %r, %r of %r, not %r" % (record["preview"], record["truncated"],
                                                       record["path"], expected))
            if status.st_size > 0 and not record["encoding"]:
                fail("no encoding for %r" % record["path"])
    print("ok", len(records))


main()
