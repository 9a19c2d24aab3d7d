"""The help topics of the sample library, for make-examples.py.

Each topic has a file name (at most 8 characters, no extension: the door finds
NAME.ANS for ANSI callers and NAME.ASC for the others), a menu description (at
most 65 characters), a title and a body. Body items: ("h", heading),
("p", paragraph line), ("b", bullet), ("k", (key, what it does)), ("box", lines), ("colours", None) for a colour chart,
("-", None) for a rule and ("", None) for an empty line. Keep lines within 72
characters. Texts are CP437, one character a byte (0x82 is e-acute); a topic
with utf8=True is written in UTF-8 and may also hold typographic characters
past U+00FF (curly quotes, dashes). A name starting with "*" is a sub-catalogue entry.
"""

E = ("", None)
RULE = ("-", None)


def p(*lines):
    return [("p", l) for l in lines]


def b(*lines):
    return [("b", l) for l in lines]


MAIN = [
    dict(name="WELCOME", desc="Welcome to the Lantern help library", title="Welcome!",
         banner="HELP", sauce=True,
         body=p("This library answers the questions callers ask most often.",
                "Pick a topic from the menu with the highlight bar (8 and 2 move",
                "it, Enter opens) or type the topic's number.") + [E] +
         [("box", ["Inside a topic:",
                   "  3 / 9      next / previous page",
                   "  8 / 2      one line up / down (fast lines)",
                   "  7 / 1      top / bottom",
                   "  T          back to the topics",
                   "  S, ESC ESC back to the BBS"])] + [E] +
         p("Everything here is also in plain text for callers without ANSI.")),
    dict(name="NEWUSER", desc="New here? Start with this", title="New to the Lantern",
         body=[("h", "Your first call")] +
         p("Welcome aboard! New accounts can read messages, browse the file",
           "areas and play the doors straight away. Uploading and the",
           "echomail areas open once the sysop has checked your account,",
           "normally within a day.") + [E, ("h", "Three things to do first")] +
         b("Read the house rules (topic RULES).",
           "Set your terminal and screen length in the settings menu.",
           "Leave the sysop a short hello in the Comments area.") + [E] +
         p("If you get lost, the ? key shows the keys of every menu.")),
    dict(name="MENUS", desc="Finding your way around the menus", title="The menus",
         body=[("h", "Main menu")] +
         [("k", ("M", "message areas")), ("k", ("F", "file areas")),
          ("k", ("D", "doors and games")), ("k", ("H", "this help library")),
          ("k", ("C", "page the sysop")), ("k", ("S", "your settings")),
          ("k", ("G", "goodbye: hang up"))] + [E] +
         p("Every menu shows its keys; press ? to see them again. Hotkeys",
           "work without Enter once you switch them on (topic HOTKEYS).")),
    dict(name="MESSAGES", desc="Reading and writing messages", title="Messages",
         body=[("h", "Reading")] +
         p("Choose an area with A, then R reads forward from your last read",
           "message. N skips to the next area with new mail.") +
         [E, ("h", "Writing")] +
         p("E enters a new message. Give it a clear subject: callers scan",
           "subjects before they open a message. Quote only what you answer.") +
         [E] + b("Private mail: E in the Personal area.",
                 "Replies: R while reading, then E.")),
    dict(name="ECHOMAIL", desc="Echomail and netmail explained", title="Echomail and netmail",
         body=p("Echomail areas are shared with hundreds of boards around the",
                "world. A message you post tonight travels out with the nightly",
                "mail run and reaches other boards by morning.") + [E] +
         b("Stay on the area's topic; moderators remove off-topic posts.",
           "Use your real name: echomail does not allow aliases.",
           "Netmail goes to one person on another board; it costs the",
           "sysop money, so keep it short.")),
    dict(name="FILES", desc="Browsing the file areas", title="File areas",
         body=p("The file areas hold shareware, utilities, text files and the",
                "board's own newsletters. L lists an area, N lists new files",
                "since your last call, and Z searches every area for a word.") +
         [E, ("h", "Tagging")] +
         p("While a list is on screen, type the numbers of the files you want",
           "and press D to download them all at once.")),
    dict(name="DOWNLOAD", desc="Downloading: protocols and ratios", title="Downloading",
         body=p("Pick the transfer protocol your terminal program supports best.",
                "ZMODEM is fastest and resumes an interrupted transfer.") + [E] +
         b("ZMODEM: the best choice when you have it.",
           "YMODEM-G: fast, but only on error-correcting modems.",
           "XMODEM-1K: slow and steady, works everywhere.") + [E] +
         p("Downloads count against your daily limit; see topic RATIOS.")),
    dict(name="UPLOAD", desc="Uploading files and descriptions", title="Uploading",
         body=p("U starts an upload. After the transfer the board asks for a",
                "description: one line that says what the file is and does.",
                "Uploads are checked before other callers can see them.") + [E] +
         b("Archive files as ZIP or ARJ.",
           "No commercial software; shareware only with its own papers.",
           "Every kilobyte you send earns you ten to download.")),
    dict(name="RATIOS", desc="Upload ratios and download limits", title="Ratios and limits",
         body=p("The board keeps a fair balance between what you take and what",
                "you give. New callers may download 300 kB a day; every upload",
                "raises your limit.") + [E] +
         [("k", ("1:10", "kilobytes you upload to kilobytes you may fetch")),
          ("k", ("300k", "daily limit for new accounts")),
          ("k", ("2M", "daily limit for members"))]),
    dict(name="DOORS", desc="Games and doors", title="Doors",
         body=p("Doors are programs the board runs for you: games, this help",
                "library, polls and the offline mail door. D lists them.") + [E] +
         b("Most games allow one turn a day; scores reset on the first.",
           "A door ends when your time runs out, so watch the clock.",
           "If a door hangs, wait a minute: the board takes you back.")),
    dict(name="CHAT", desc="Paging the sysop and node chat", title="Chat",
         body=p("C pages the sysop between 18:00 and 23:00. If nobody answers",
                "within a minute, leave a message instead.") + [E] +
         p("Other callers on line can be reached with the node chat, W on",
           "the main menu shows who is on and what they are doing.")),
    dict(name="TIME", desc="Time limits and how they work", title="Your time",
         body=p("Every account has a daily time limit. The minutes left are in",
                "the top right corner of this viewer and blink when fewer than",
                "five remain.") + [E] +
         b("The board warns with a bell after four idle minutes and hangs",
           "up after five.",
           "Time spent uploading is given back to you.")),
    dict(name="ANSI", desc="ANSI graphics and your terminal", title="ANSI graphics",
         body=p("ANSI graphics add colour and a full-screen layout. Your terminal",
                "program must emulate ANSI and use the PC character set (code",
                "page 437) to show the boxes and blocks correctly.") + [E] +
         [("h", "Colour test")] +
         [("colours", None)] +
         p("If this page shows stray [0;1;33m codes, switch ANSI off in your",
           "settings: the plain text pages say the same.")),
    # Written in UTF-8, as a text editor saves it today: the sample's
    # TAVLIN.CFG reads it with Library-charset = auto.
    dict(name="RULES", desc="House rules", title="House rules", utf8=True,
         body=b("Be kind. Disagree with ideas, not with people.",
                "One account per person.",
                "No pirated software, ever.",
                "Keep private mail private.",
                "The sysop’s word is final — and he buys the coffee.") + [E] +
         p("“Caf\x82 rules”: the chat room is a caf\x82, not a courtroom…")),
    dict(name="SECURITY", desc="Access levels and flags", title="Access levels",
         body=p("Your security level decides which areas and doors you see.") + [E] +
         [("k", ("10", "new caller: read only")),
          ("k", ("50", "validated: messages and uploads")),
          ("k", ("100", "member: every area, higher limits")),
          ("k", ("200", "co-sysop"))] + [E] +
         p("Flags open single areas, such as the programmers' conference.")),
    dict(name="PRIVACY", desc="Your account and your privacy", title="Your privacy",
         body=p("The board keeps your name, town, phone numbers and your call",
                "history. Nobody but the sysop sees your phone numbers, and your",
                "password is stored so that not even the sysop can read it.") + [E] +
         p("Ask the sysop and your account is deleted within a week.")),
    dict(name="QWK", desc="Offline mail readers (QWK)", title="Offline mail",
         body=p("The QWK door packs the new messages of your chosen areas into",
                "one archive. Read and answer them off line, then upload the",
                "reply packet on your next call.") + [E] +
         b("Readers: Blue Wave, OLX, SLMR and many more.",
           "Choose your areas once; the door remembers them.")),
    dict(name="HOTKEYS", desc="Hotkeys and the full-screen editor", title="Hotkeys",
         body=p("With hotkeys a menu key acts at once, without Enter. Switch them",
                "on in the settings (S, then H).") + [E, ("h", "Editor keys")] +
         [("k", ("^Y", "delete the line")), ("k", ("^Z", "save the message")),
          ("k", ("ESC", "editor menu"))]),
    dict(name="*MODEMS", desc="More: modems, terminals and connecting"),
    dict(name="GLOSSARY", desc="A to Z of BBS words (a long topic)", title="BBS glossary",
         body=[]),
    dict(name="FAQ", desc="Frequently asked questions", title="Questions and answers",
         body=[("h", "I forgot my password.")] +
         p("Log in as NEW and leave the sysop a note; he will reset it.") +
         [E, ("h", "Why was I cut off?")] +
         p("Your daily time ran out, or you were idle for five minutes.") +
         [E, ("h", "Can I use an alias?")] +
         p("In local areas, yes. Echomail needs your real name.")),
]

GLOSSARY = [
    ("ANSI", "Colour and cursor codes that most terminals understand."),
    ("ARC", "An early archive format, older than ZIP."),
    ("Baud", "Signal changes per second; loosely, the line speed."),
    ("BBS", "Bulletin board system: this place."),
    ("BPS", "Bits per second, the true speed of the line."),
    ("Bulletin", "A notice the sysop shows at log-in."),
    ("Carrier", "The tone two modems hold while they are connected."),
    ("Chat", "Typing live with the sysop or another caller."),
    ("Conference", "A group of message areas on one subject."),
    ("CP437", "The PC character set with the box and block glyphs."),
    ("Door", "A program the BBS runs for you, such as this one."),
    ("Download", "Fetching a file from the board to your computer."),
    ("Drop file", "The note a BBS leaves a door about your call."),
    ("Echomail", "Message areas shared between many boards."),
    ("FidoNet", "The largest network of hobby boards."),
    ("FOSSIL", "A serial-port driver that doors use to talk to you."),
    ("Handle", "A nickname; allowed in local areas."),
    ("Hotkeys", "Menu keys that act without Enter."),
    ("Kermit", "A careful, portable file transfer protocol."),
    ("Local mode", "The sysop trying a door at the console, no modem."),
    ("Log-off", "Saying goodbye: the board hangs up."),
    ("Lurker", "Someone who reads but never posts."),
    ("Mail run", "The nightly exchange of echomail with other boards."),
    ("Modem", "The box that turns data into sound and back."),
    ("Netmail", "Private mail between boards of a network."),
    ("Node", "One line of a board; also one board of a network."),
    ("Offline reader", "A program to read packed mail off line."),
    ("Page", "Calling the sysop to chat."),
    ("Point", "A caller who gets netmail through a board."),
    ("Protocol", "The rules of a file transfer, such as ZMODEM."),
    ("QWK", "The most common packed mail format."),
    ("Ratio", "What you may download for what you upload."),
    ("Screen length", "Lines your terminal shows; pages pause there."),
    ("Shareware", "Try before you buy software."),
    ("Snoop", "The sysop watching a call on the local screen."),
    ("Sysop", "The system operator, who runs the board."),
    ("Tagline", "A short saying at the end of a message."),
    ("Terminal", "The program you call the board with."),
    ("Time bank", "Minutes you save today for another day."),
    ("Upload", "Sending a file from your computer to the board."),
    ("Validation", "The sysop checking a new account."),
    ("XMODEM", "The oldest common transfer protocol."),
    ("YMODEM", "XMODEM with file names and batches."),
    ("ZMODEM", "The fastest protocol; it resumes broken transfers."),
]
_glossary = next(t for t in MAIN if t["name"] == "GLOSSARY")
for word, meaning in GLOSSARY:
    _glossary["body"] += [("h", word), ("p", "  " + meaning)]
_glossary["body"] += [E] + p("That is the whole list. Press 7 for the top again.")

MORE = [
    dict(name="MODEMS", desc="Choosing a modem", title="Modems",
         body=p("Any Hayes-compatible modem works. For file transfers choose one",
                "with error correction (V.42) and compression (V.42bis).") + [E] +
         [("k", ("2400", "fine for messages")),
          ("k", ("14400", "V.32bis: the sweet spot")),
          ("k", ("28800", "V.34: the fastest line we answer"))]),
    dict(name="TERMPROG", desc="Terminal programs", title="Terminal programs",
         body=b("Telix and Telemate on DOS, with ZMODEM built in.",
                "Terminate, a fast DOS program with a mail reader.",
                "SyncTERM and NetRunner for calling over the Internet.") + [E] +
         p("Set the emulation to ANSI-BBS and the font to code page 437.")),
    dict(name="SETTINGS", desc="Line settings: 8-N-1 and friends", title="Line settings",
         body=p("Use 8 data bits, no parity and 1 stop bit (8-N-1). Turn on",
                "hardware flow control (RTS/CTS) and lock the port speed at",
                "38400 or above so compression can work.")),
    dict(name="PROTOCOL", desc="File transfer protocols compared", title="Protocols",
         body=[("k", ("Z", "ZMODEM: fast, resumes, batches")),
               ("k", ("G", "YMODEM-G: fast on error-free lines")),
               ("k", ("Y", "YMODEM: batches of files")),
               ("k", ("X", "XMODEM: one file, 128-byte blocks")),
               ("k", ("K", "Kermit: slow but goes through anything"))]),
    dict(name="*TAVLIN", desc="Back to the main help topics"),
]
