#!/usr/bin/env python3
"""Keeps the translations of texts that leave the sources, for scripts/update-translations.sh.

lupdate -no-obsolete drops every message whose text is no longer in the sources, and with it
the translation. Before lupdate runs, `remember` copies every finished translation of a .ts
file into a Qt Linguist phrase book (.qph, the context as the phrase's definition); after it,
`recall` gives a returning text its translation back.

    translation-memory.py remember FILE.ts BOOK.qph
    translation-memory.py recall FILE.ts BOOK.qph
    translation-memory.py drop-english-sources FILE.ts
    translation-memory.py report FILE.ts...
"""

import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape


def messages(tree):
    for context in tree.getroot().iter("context"):
        name = context.findtext("name", "")
        for message in list(context.iter("message")):
            yield context, name, message


def key_of(context_name, message):
    comment = message.findtext("comment")
    return context_name if not comment else "%s (%s)" % (context_name, comment)


def is_finished(message):
    translation = message.find("translation")
    return (translation is not None and translation.get("type") is None
            and (translation.text or "") != "")


def read_book(path):
    try:
        root = ET.parse(path).getroot()
    except (FileNotFoundError, ET.ParseError):
        return {}, None
    book = {}
    for phrase in root.iter("phrase"):
        book[(phrase.findtext("definition", ""), phrase.findtext("source", ""))] = \
            phrase.findtext("target", "")
    return book, root.get("language")


def write_book(path, book, language):
    lines = ['<!DOCTYPE QPH>', '<QPH language="%s">' % escape(language or "")]
    for (definition, source), target in sorted(book.items()):
        lines += ["<phrase>",
                  "    <source>%s</source>" % escape(source),
                  "    <target>%s</target>" % escape(target),
                  "    <definition>%s</definition>" % escape(definition),
                  "</phrase>"]
    lines.append("</QPH>")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def remember(ts_path, book_path):
    tree = ET.parse(ts_path)
    book, language = read_book(book_path)
    for _, name, message in messages(tree):
        if message.get("numerus") != "yes" and is_finished(message):
            book[(key_of(name, message), message.findtext("source", ""))] = \
                message.findtext("translation")
    write_book(book_path, book, language or tree.getroot().get("language"))


def recall(ts_path, book_path):
    tree = ET.parse(ts_path)
    book, _ = read_book(book_path)
    by_source = {}
    for (definition, source), target in book.items():
        by_source.setdefault(source, set()).add(target)
    for _, name, message in messages(tree):
        translation = message.find("translation")
        if translation is None or is_finished(message):
            continue
        source = message.findtext("source", "")
        known = book.get((key_of(name, message), source))
        if known is not None:
            translation.text = known
            translation.attrib.pop("type", None)
        elif not translation.text and len(by_source.get(source, ())) == 1:
            # The same text in another document: a proposal that a translator confirms.
            translation.text = next(iter(by_source[source]))
    tree.write(ts_path, encoding="utf-8", xml_declaration=True)


def drop_english_sources(ts_path):
    """The sources are written in English: only texts in another script need an entry."""
    tree = ET.parse(ts_path)
    for context, _, message in messages(tree):
        if not is_finished(message) and message.findtext("source", "").isascii():
            context.remove(message)
    for context in list(tree.getroot().iter("context")):
        if context.find("message") is None:
            tree.getroot().remove(context)
    tree.write(ts_path, encoding="utf-8", xml_declaration=True)


def report(ts_paths):
    for path in ts_paths:
        for _, name, message in messages(ET.parse(path)):
            if not is_finished(message):
                proposal = message.findtext("translation") or ""
                print("%s: unfinished in %s: \"%s\"%s" % (
                    path, name, message.findtext("source", ""),
                    " (proposed \"%s\")" % proposal if proposal else ""))


def main(argv):
    commands = {
        "remember": (remember, 2), "recall": (recall, 2),
        "drop-english-sources": (drop_english_sources, 1),
    }
    if len(argv) >= 3 and argv[1] == "report":
        report(argv[2:])
        return 0
    if len(argv) < 2 or argv[1] not in commands or len(argv) != commands[argv[1]][1] + 2:
        sys.stderr.write(__doc__)
        return 2
    commands[argv[1]][0](*argv[2:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
