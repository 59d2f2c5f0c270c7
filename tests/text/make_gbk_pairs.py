#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes tests/data/gbk_pairs.txt, the GBK table both builds must give: every GBK byte
# pair as glibc's iconv reads it, the reference the Linux build converts with.
#   tests/text/make_gbk_pairs.py > tests/data/gbk_pairs.txt
import ctypes
import ctypes.util

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
decoder = libc.iconv_open(b"UTF-8", b"GBK")


def decode(gbk):
    """The UTF-8 of one GBK character, or U+FFFD when iconv refuses it."""
    source = ctypes.create_string_buffer(gbk, len(gbk))
    target = ctypes.create_string_buffer(16)
    src = ctypes.c_char_p(ctypes.addressof(source))
    dst = ctypes.c_char_p(ctypes.addressof(target))
    src_left = ctypes.c_size_t(len(gbk))
    dst_left = ctypes.c_size_t(16)
    libc.iconv(decoder, None, None, None, None)
    if libc.iconv(decoder, ctypes.byref(src), ctypes.byref(src_left), ctypes.byref(dst), ctypes.byref(dst_left)) \
            == ctypes.c_size_t(-1).value or src_left.value != 0:
        return "\ufffd"
    return target.raw[:16 - dst_left.value].decode("utf-8")


TRAILS = [t for t in range(0x40, 0xFF) if t != 0x7F]
print("# GBK as glibc's iconv reads it (written by tests/text/make_gbk_pairs.py). One line per")
print("# lead byte: the byte in hex, a space, then the characters of its trail bytes 40-7E and")
print("# 80-FE in UTF-8, U+FFFD where GBK has none. The line 80/FF: the two single bytes.")
print("80/FF " + decode(b"\x80") + decode(b"\xff"))
for lead in range(0x81, 0xFF):
    print("%02X " % lead + "".join(decode(bytes([lead, trail])) for trail in TRAILS))
