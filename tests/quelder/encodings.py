"""Documents in encodings beyond UTF-8, UTF-16 and Latin-1, read and written:
Shift_JIS and windows-1252 in, Shift_JIS out (a character it lacks becomes a
character reference), through the tree and the streaming reader."""
from _core import Q
from harness import Contains

SJIS_TEXT = "日本語のテキスト"
SJIS = (b'<?xml version="1.0" encoding="Shift_JIS"?>\n<r>' + SJIS_TEXT.encode("shift_jis") + b"</r>\n")
CP1252 = b'<?xml version="1.0" encoding="windows-1252"?>\n<r>\x80 caf\xe9</r>\n'
UTF8_OUT = '<?xml version="1.0" encoding="UTF-8"?>\n<r>%s</r>\n'

CASES = [
    Q("a Shift_JIS document written as UTF-8", ["--encode", "UTF-8", "sj.xml"], files={"sj.xml": SJIS},
      stdout=UTF8_OUT % SJIS_TEXT),
    Q("a windows-1252 document written as UTF-8", ["--encode", "UTF-8", "w.xml"], files={"w.xml": CP1252},
      stdout=UTF8_OUT % "\u20ac caf\u00e9"),
    Q("a Shift_JIS document written back in its encoding", ["sj.xml"], files={"sj.xml": SJIS}, stdout=SJIS),
    Q("UTF-8 written as Shift_JIS, a missing character as a reference", ["--encode", "Shift_JIS", "u.xml"],
      files={"u.xml": '<?xml version="1.0"?>\n<r>caf\u00e9 \u65e5</r>\n'},
      stdout=b'<?xml version="1.0" encoding="Shift_JIS"?>\n<r>caf&#233; \x93\xfa</r>\n'),
    Q("the streaming reader decodes Shift_JIS", ["--stream", "--noout", "sj.xml"], files={"sj.xml": SJIS}),
    Q("an XPath result from a Shift_JIS document", ["--xpath", "string(/r)", "sj.xml"], files={"sj.xml": SJIS},
      stdout=SJIS_TEXT + "\n"),
    Q("an encoding nobody knows", ["--noout", "x.xml"],
      files={"x.xml": b'<?xml version="1.0" encoding="x-no-such-code"?>\n<r/>\n'},
      stderr=Contains("Unsupported encoding: x-no-such-code"), status=4),
]
