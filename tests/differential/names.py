"""Identifiers as the compiler takes them: one name however it is spelled.

A header's text is handled as a str of its bytes decoded as Latin-1, so that
every byte stays itself; a UTF-8 letter is two or more such characters.
"""

import re

UCN = re.compile(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})")


def utf8(text):
    """text's UTF-8 bytes, one character each (as a header's text holds them)."""
    return text.encode("utf-8").decode("latin-1")


def canonical(spelling):
    """The name that spelling stands for, by code point: OPTÀ, OPT\\u00C0,
    OPT\\u00c0 and OPT\\U000000C0 are one name."""
    text = spelling.encode("latin-1").decode("utf-8", "surrogateescape")
    return UCN.sub(lambda match: chr(int(match.group(1) or match.group(2), 16)), text)


def respell(name, rng):
    """The canonical name spelled again, each letter beyond ASCII at random
    as UTF-8 or as a universal character name, short or long, in either case
    of hex digits."""
    pieces = []
    for character in name:
        point = ord(character)
        if point < 0x80:
            pieces.append(character)
            continue
        forms = ["\\U%08X", "\\U%08x", "utf8"] + (["\\u%04X", "\\u%04x"] if point < 0x10000 else [])
        form = rng.choice(forms)
        pieces.append(utf8(character) if form == "utf8" else form % point)
    return "".join(pieces)


def is_compilers_own(name):
    """Whether name is one of the compiler's own (__X, _X with a capital),
    which the check never takes for an include guard."""
    return name.startswith("__") or (len(name) > 1 and name[0] == "_" and name[1].isupper())
