#!/usr/bin/env python3
"""Builds the sample help library of examples/: the topic files (an ANSI .ANS
and a plain .ASC for each topic), the two catalogues and the drop files of a
local call (DORINFO1.DEF and a 1493-byte EXITINFO.BBS in the RemoteAccess 1.xx
layout). The files it writes are committed; run it again after editing the
topics below:  python3 examples/make-examples.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
HELP = os.path.join(HERE, "help")
TOPICS = os.path.join(HELP, "topics")

ESC = "\x1b"
# CP437 glyphs, written as their byte values.
FULL, LOWER, UPPER = "\xdb", "\xdc", "\xdf"
LIGHT, MEDIUM, DARK = "\xb0", "\xb1", "\xb2"
BULLET = "\xfe"
H_LINE, D_LINE = "\xc4", "\xcd"
D_TL, D_TR, D_BL, D_BR, D_V = "\xc9", "\xbb", "\xc8", "\xbc", "\xba"
ARROW = "\xaf"

ANSI_DIGIT = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour -> ANSI colour digit

# Ctrl-F and Ctrl-K display-file codes for the plain variants.
CTRL_F, CTRL_K = "\x06", "\x0b"


def sgr(fg, bg=0, blink=False):
    """The colour sequence for a PC foreground 0-15 on background 0-7."""
    bold = 1 if fg > 7 else 0
    return "%s[0;%d%s;3%d;4%dm" % (ESC, bold, ";5" if blink else "", ANSI_DIGIT[fg & 7],
                                    ANSI_DIGIT[bg & 7])


RESET = sgr(7)  # back to the viewer's grey text colour at every line end


def visible(text):
    """The width of a line on screen: without its escape sequences."""
    out, i = 0, 0
    while i < len(text):
        if text[i] == ESC:
            while i < len(text) and not text[i].isalpha():
                i += 1
            i += 1
            continue
        out += 1
        i += 1
    return out


def centre(text, width=79):
    pad = (width - visible(text)) // 2
    return " " * max(pad, 0) + text


# A five-row block font for the banner of the welcome page.
FONT = {
    "H": ["#   #", "#   #", "#####", "#   #", "#   #"],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#####"],
    "P": ["#### ", "#   #", "#### ", "#    ", "#    "],
    " ": ["  ", "  ", "  ", "  ", "  "],
    "D": ["#### ", "#   #", "#   #", "#   #", "#### "],
    "S": [" ####", "#    ", " ### ", "    #", "#### "],
    "K": ["#   #", "#  # ", "###  ", "#  # ", "#   #"],
}
BANNER_COLOURS = [14, 14, 12, 12, 4]


def banner(word):
    rows = []
    for r in range(5):
        row = " ".join(FONT[c][r] for c in word)
        cells = "".join(FULL if ch == "#" else " " for ch in row)
        shadow = "".join(DARK if ch == "#" else " " for ch in row)
        line = sgr(BANNER_COLOURS[r]) + cells + sgr(8) + " " + shadow[:6] + RESET
        rows.append(centre(line))
    return rows


def title_bar(title, fg=15, bg=1):
    """A shaded bar with the topic's title: light to dark, the title, dark to light."""
    inner = " %s " % title
    left = sgr(9) + LIGHT + MEDIUM + DARK + sgr(fg, bg) + inner + sgr(9) + DARK + MEDIUM + LIGHT
    return centre(left + RESET)


def boxed(lines, fg=11, frame=3):
    width = max(len(l) for l in lines) + 4
    out = [centre(sgr(frame) + D_TL + D_LINE * width + D_TR + RESET)]
    for l in lines:
        out.append(centre(sgr(frame) + D_V + sgr(fg) + "  " + l.ljust(width - 2) + sgr(frame) +
                          D_V + RESET))
    out.append(centre(sgr(frame) + D_BL + D_LINE * width + D_BR + RESET))
    return out


def rule(fg=8):
    return sgr(fg) + "  " + H_LINE * 75 + RESET


COLOUR_NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "grey"]


def colour_chart():
    """The sixteen PC colours, each name in its own colour, and the shades."""
    dark = "  " + " ".join(sgr(c, 7 if c == 0 else 0) + n for c, n in enumerate(COLOUR_NAMES))
    bright = "  " + " ".join(sgr(c + 8) + ("d.grey" if c == 0 else "l." + n if c < 6
                                            else "yellow" if c == 6 else "white")
                             for c, n in enumerate(COLOUR_NAMES))
    blocks = "  " + "".join(sgr(c) + FULL * 4 + sgr(c + 8) + FULL * 4 for c in range(1, 8))
    shades = "  " + sgr(15, 1) + FULL + DARK + MEDIUM + LIGHT + " " + LIGHT + MEDIUM + DARK + FULL
    return [dark + RESET, bright + RESET, blocks + RESET, shades + RESET]


def render_ansi(topic):
    """The ANSI variant: a title bar, coloured headings, bullets and keys."""
    out = [""]
    if topic.get("banner"):
        out += banner(topic["banner"]) + [""]
    out.append(title_bar(topic["title"]))
    out.append("")
    for kind, text in topic["body"]:
        if kind == "h":
            out.append("  " + sgr(14) + text + RESET)
            out.append("  " + sgr(6) + H_LINE * len(text) + RESET)
        elif kind == "p":
            out.append("  " + sgr(7) + text + RESET)
        elif kind == "b":
            out.append("    " + sgr(11) + BULLET + " " + sgr(15) + text + RESET)
        elif kind == "k":
            key, what = text
            out.append("    " + sgr(0, 7) + " " + key + " " + sgr(7) + "  " + what + RESET)
        elif kind == "box":
            out += boxed(text)
        elif kind == "-":
            out.append(rule())
        elif kind == "colours":
            out += colour_chart()
        elif kind == "":
            out.append("")
    out.append("")
    out.append(centre(sgr(8) + ARROW + " " + sgr(3) + "Press T for the topics, S to leave" +
                      sgr(8) + " " + ARROW[::-1] + RESET))
    return out


def render_plain(topic):
    """The plain variant, with display-file codes for the caller's details."""
    out = [""]
    title = topic["title"]
    out.append("  " + title.upper())
    out.append("  " + "=" * len(title))
    out.append("")
    for kind, text in topic["body"]:
        if kind == "h":
            out += ["  " + text, "  " + "-" * len(text)]
        elif kind == "p":
            out.append("  " + text)
        elif kind == "b":
            out.append("    * " + text)
        elif kind == "k":
            out.append("    [%s]  %s" % text)
        elif kind == "box":
            out += ["    " + l for l in text]
        elif kind == "-":
            out.append("  " + "-" * 75)
        elif kind == "colours":
            out.append("  (ANSI callers see a chart of the sixteen colours here.)")
        elif kind == "":
            out.append("")
    out.append("")
    # Ctrl-F A: the caller's name; Ctrl-K O: minutes left; Ctrl-K I: the time.
    out.append("  %sA, you have %sO minutes left (it is %sI)." % (CTRL_F, CTRL_K, CTRL_K))
    return out


def sauce(title):
    """A SAUCE description block, as ANSI editors append after a Ctrl-Z."""
    rec = b"SAUCE00" + title.encode("latin-1")[:35].ljust(35) + b"Tavlin".ljust(20)
    rec += b"The Lantern BBS".ljust(20) + b"19940612"
    rec += struct.pack("<IBBHHHHBB", 0, 1, 1, 80, 0, 0, 0, 0, 0) + b"IBM VGA".ljust(22, b"\0")
    return b"\x1a" + rec.ljust(128, b"\0")[:128]


def as_unicode(text):
    """A line of CP437 glyph bytes (held as the characters 0-255) with
    typographic characters past U+00FF mixed in, as Unicode text."""
    return "".join(bytes([ord(c)]).decode("cp437") if ord(c) < 0x100 else c for c in text)


def write_lines(path, lines, tail=b"", utf8=False):
    """Writes the lines in CP437, or with utf8 as a text editor saves them
    (UTF-8, the way Library-charset = auto reads them)."""
    if utf8:
        lines = [as_unicode(l) for l in lines]
    data = "".join(l + "\r\n" for l in lines).encode("utf-8" if utf8 else "latin-1") + tail
    for l in lines:
        assert visible(l) <= 79, (path, l)
        assert len(l) <= 255, (path, l)
    with open(path, "wb") as f:
        f.write(data)


def catalogue_line(name, description):
    assert len(name) <= 12 and len(description) <= 65
    return name.ljust(12) + "  " + description


def main():
    from topics import MAIN, MORE  # the topic texts live beside this script
    os.makedirs(TOPICS, exist_ok=True)
    for topics, catalogue in ((MAIN, "TAVLIN.DAT"), (MORE, "MODEMS.DAT")):
        lines = []
        for t in topics:
            lines.append(catalogue_line(t["name"], t["desc"]))
            if t["name"].startswith("*"):
                continue
            tail = sauce(t["title"]) if t.get("sauce") else b""
            utf8 = t.get("utf8", False)
            write_lines(os.path.join(TOPICS, t["name"] + ".ANS"), render_ansi(t), tail, utf8)
            write_lines(os.path.join(TOPICS, t["name"] + ".ASC"), render_plain(t), b"", utf8)
        write_lines(os.path.join(HELP, catalogue), lines)

    with open(os.path.join(HERE, "DORINFO1.DEF"), "wb") as f:
        f.write(b"\r\n".join([
            b"THE LANTERN BBS", b"MARGIT", b"OSTERGAARD", b"COM0", b"0 BAUD,N,8,1", b" 0",
            b"ASTRID", b"LINDQVIST", b"Nyhamn, Sweden", b"1", b"100", b"45"]) + b"\r\n")
    with open(os.path.join(HERE, "EXITINFO.BBS"), "wb") as f:
        f.write(exitinfo())


def text_field(capacity, value):
    raw = value.encode("latin-1")[:capacity]
    return bytes([len(raw)]) + raw.ljust(capacity, b"\0")


def exitinfo():
    """A RemoteAccess 1.xx exit-information record of 1493 bytes."""
    rec = bytearray(1493)

    def put(offset, data):
        rec[offset:offset + len(data)] = data

    put(0, struct.pack("<H", 0))               # CallSpeed: a local call
    put(2, struct.pack("<i", 48213))           # TotalCalls to the BBS
    put(241, text_field(35, "Astrid Lindqvist"))
    put(277, text_field(25, "Nyhamn, Sweden"))
    put(303, text_field(15, "SECRET"))
    put(319, text_field(12, "046-555-0142"))
    put(332, text_field(12, "046-555-0199"))
    put(345, text_field(5, "21:47"))
    put(351, text_field(8, "06-11-94"))
    put(360, bytes([0x04 | 0x40]))             # attribute bits: hot keys, full-screen editor
    put(361, bytes([0x0F, 0x03, 0x00, 0x81]))  # flag sets A-D
    # A local call shares the sysop's screen with the two status lines, so
    # the screen length is 23: the menu's prompts and the viewer's footer
    # bars then sit on the text area's last rows instead of scrolling it.
    counters = [250, 0, 37, 1204, 100, 212, 18, 96, 2310, 14880, 0, 12, 23]
    put(365, struct.pack("<13H", *counters))   # ..., minutes used today, screen length
    put(418, bytes([0, 1]))
    put(420, text_field(5, "22:03"))
    put(426, text_field(8, "06-12-94"))
    put(435, struct.pack("<H", 60))
    put(449, struct.pack("<H", 2))              # times the caller paged the sysop
    put(929, text_field(35, "Lamplighter"))
    put(1046, text_field(8, "03-02-92"))
    put(1080, text_field(8, "09-14-71"))
    put(1089, text_field(8, "01-01-95"))
    put(1102, bytes([1]))                       # date format MM-DD-YY
    return bytes(rec)


if __name__ == "__main__":
    import sys
    sys.path.insert(0, HERE)
    main()
