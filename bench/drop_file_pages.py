#!/usr/bin/env python3
"""Drops the cached data of every file below a folder (posix_fadvise DONTNEED), so that a
run reads the files' data from the disk again; folders and inodes stay cached, and nothing
else on the machine is touched."""
import os
import sys

for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        try:
            fd = os.open(os.path.join(folder, name), os.O_RDONLY)
        except OSError:
            continue
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)
