# Prints what Python's standard library knows of two tables: when the
# file given holds "entities", every HTML 4.01 entity name and its code point
# (html.entities.name2codepoint); else (it holds "bidi") the bidirectional class of
# every assigned code point below U+F0000 outside the surrogates
# (unicodedata), one "hex<TAB>class" line each.
import html.entities
import sys
import unicodedata

with open(sys.argv[1]) as f:
    which = f.read().strip()
if which == "entities":
    for name, code in sorted(html.entities.name2codepoint.items()):
        print("%s\t%d" % (name, code))
else:
    for cp in range(0xF0000):
        if 0xD800 <= cp < 0xE000:
            continue
        ch = chr(cp)
        if unicodedata.category(ch) != "Cn":
            print("%X\t%s" % (cp, unicodedata.bidirectional(ch)))
