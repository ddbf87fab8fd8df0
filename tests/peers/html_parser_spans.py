# Reads an HTML fragment (UTF-8) with Python's html.parser and prints, for
# every piece of text, the style of the span around it and the text as
# UTF-16LE hex, tab-separated ("-" outside any span); a BR tag prints "BR".
import sys
from html.parser import HTMLParser


class Spans(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.styles = []

    def handle_starttag(self, tag, attrs):
        if tag == "br":
            print("BR")
        elif tag == "span":
            self.styles.append(dict(attrs).get("style", ""))

    def handle_endtag(self, tag):
        if tag == "span" and self.styles:
            self.styles.pop()

    def handle_data(self, data):
        print("%s\t%s" % (self.styles[-1] if self.styles else "-", data.encode("utf-16-le").hex()))


with open(sys.argv[1], encoding="utf-8") as f:
    p = Spans()
    p.feed(f.read())
    p.close()
