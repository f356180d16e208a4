#!/usr/bin/env python3
"""Writes and compiles a generated newsletter archive for measuring search.

    python3 bench/make_archive.py OUT_DIR [--issues 250] [--no-compile]

OUT_DIR receives:
  project/archive.qhp and its pages (index, one page per volume, nine topics
      per issue: the issue's front page and eight articles), with the sample
      newsletter's style sheet;
  archive.bch, compiled with qhelpgenerator (unless --no-compile);
  manifest.json: the relevance queries with the page each must find first,
      the fixed query set for timing, and the keyword ids of a few topics.

Every page has a keyword id (10000 upwards, in contents order). Issues are
grouped twelve to a volume, so issue 43 is "Volume 4 › Number 7". Article
text is about 4 KB of plain prose and code drawn from a fixed vocabulary with
a fixed seed: the same arguments always give the same archive, byte for byte.
Rare words, phrases and programmers' tokens are planted in known topics and
nowhere else, so a search engine's ranking can be scored.

Python 3 standard library only.
"""

import argparse
import html
import json
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STYLE_SHEET = os.path.join(HERE, "..", "newsletter", "pages", "hexlore.css")
QHELPGENERATOR = "/usr/lib/qt6/libexec/qhelpgenerator"
NAMESPACE = "com.brindlecote.hexlore.archive"
ISSUES_PER_VOLUME = 12
ARTICLES_PER_ISSUE = 8
FIRST_ID = 10000

# The everyday vocabulary of the articles. None of the planted words or
# tokens below may be a substring of any of these, or of the joined text.
WORDS = """
the a an of to in on for with by from as at into over under after before
between through about against during without within along across behind
program programs code function functions value values type types memory
pointer pointers array arrays loop loops list lists table tables file files
compiler compilers build builds test tests error errors reader readers writer
writers issue issues column columns letter letters answer answers question
questions bug bugs fix fixes patch patches design designs module modules
library libraries interface interfaces message messages queue queues stack
stacks heap heaps cache caches thread threads lock locks process processes
signal signals socket sockets packet packets byte bytes word words bit bits
number numbers counter counters index indexes record records field fields
string strings buffer buffers window windows screen screens printer printers
keyboard mouse disk disks folder folders path paths name names
simple small large quick slow careful clever plain honest tidy old new
modern early late wide narrow deep shallow short long clear hidden open
closed safe unsafe portable fast faster fastest smaller larger better worse
write writes read reads keep keeps move moves copy copies check checks
count counts sort sorts find finds split splits join joins measure measures
start starts stop stops wait waits send sends take takes give gives show
shows print prints trace traces debug debugs explain explains choose
chooses change changes grow grows shrink shrinks
and or but so because while when where which that this those these each every
some many few most all none other another same different usual rare
is are was were be been being has have had does did will would can could
should must may might not never always often sometimes usually also only
""".split()

CODE_LINES = [
    "for (int i = 0; i < count; i++)",
    "    total += values[i];",
    "if (head == tail) return EMPTY;",
    "while (node != NULL) node = node->next;",
    "size = (size * 3) / 2;",
    "printf(\"%d items\\n\", count);",
    "return left + (right - left) / 2;",
    "struct entry { int key; int value; };",
    "mask = capacity - 1;",
    "if (bytes > limit) goto done;",
]

TITLE_FIRST = """Notes Thoughts Lessons Letters Questions Answers Tricks Habits
Myths Secrets Rules Patterns Mistakes Stories Puzzles Surprises""".split()
TITLE_SUBJECT = """Counters Pointers Arrays Loops Lists Tables Files Compilers
Builds Tests Errors Queues Stacks Heaps Caches Threads Locks Processes Signals
Sockets Packets Bytes Records Fields Strings Windows Printers Folders Paths
Modules Libraries Interfaces Patches Designs""".split()

# Planted terms: (query, kind, words to plant, where). Each lands in its own
# article and nowhere else; "title" also puts it in that article's title
# while decoys carry it only in their bodies.
RARE = ["zyxomorph", "quillibrant", "farandolex", "plumbaginous", "wexhollow",
        "trombidium", "glaucopsis", "marrowfax", "snickelwort", "brannigast",
        "octavirex", "pellucidor", "quasselbeck", "drumlinoid", "vespertane",
        "xerophant", "jabberlind", "morrowgate"]
TOKENS = ["C++17", "0x1F", "std::vector", "ring_buffer", "--help", "#include",
          "uint32_t", "__attribute__", "a->b", "$HOME", "C#"]
PHRASES = ["lock free ring queue", "seventeen sleepy semaphores",
           "the quiet underrun"]
ACCENTED = [("crème brûlée", "creme brulee"), ("façade", "FACADE"),
            ("naïve déjà vu", "naive deja vu")]
TITLE_WORDS = ["Hexagonal", "Bitwise", "Overflow"]
# Five words in a row from an article's body, typed without quotes as a
# reader remembers them. Two of each are subjects of other articles' titles,
# and decoys carry both in their titles and every word apart in their bodies.
BODY_PHRASES = ["keep the threads between locks", "every queue grows into caches",
                "honest counters move to sockets", "few pointers check the packets",
                "old printers read narrow strings"]
BODY_PHRASE_SUBJECTS = [("Threads", "Locks"), ("Queues", "Caches"), ("Counters", "Sockets"),
                        ("Pointers", "Packets"), ("Printers", "Strings")]
# Volume and number in both orders, as the issue pages' titles have them:
# the first pair of each that the archive holds both ways.
WORD_ORDER = [("Volume %d Number %d", [(12, 3), (3, 2)]),
              ("Volume %d, Number %d", [(7, 11), (2, 1)])]


class Article:
    def __init__(self, issue, slot):
        self.issue = issue
        self.slot = slot
        self.title = ""
        self.paragraphs = []
        self.code = []
        self.keyword_id = 0

    @property
    def file(self):
        return "issue%03d/article%d.html" % (self.issue, self.slot)


def sentence(rng, length):
    words = [rng.choice(WORDS) for _ in range(length)]
    words[0] = words[0].capitalize()
    return " ".join(words) + "."


def paragraph(rng):
    return " ".join(sentence(rng, rng.randint(8, 16)) for _ in range(rng.randint(3, 5)))


def make_articles(rng, issues):
    articles = []
    used_titles = set()
    for issue in range(1, issues + 1):
        for slot in range(1, ARTICLES_PER_ISSUE + 1):
            article = Article(issue, slot)
            while True:
                title = "%s on %s" % (rng.choice(TITLE_FIRST), rng.choice(TITLE_SUBJECT))
                if title not in used_titles or len(used_titles) > 400:
                    break
            used_titles.add(title)
            article.title = title
            article.paragraphs = [paragraph(rng) for _ in range(rng.randint(12, 14))]
            article.code = rng.sample(CODE_LINES, 4)
            articles.append(article)
    return articles


def plant(rng, articles, text, count=1):
    """Puts text into a random sentence position of `count` paragraphs."""
    for _ in range(count):
        article = rng.choice(articles)
        i = rng.randrange(len(article.paragraphs))
        words = article.paragraphs[i].split(" ")
        words.insert(rng.randrange(1, len(words)), text)
        article.paragraphs[i] = " ".join(words)


def plant_all(rng, articles):
    """Plants the scored terms; returns the relevance queries."""
    queries = []
    pool = list(articles)
    rng.shuffle(pool)
    take = iter(pool)

    def target():
        return next(take)

    for word in RARE:
        article = target()
        plant(rng, [article], word, count=2)
        queries.append({"query": word, "kind": "rare word", "article": article})
    # Case ignored and a trailing * makes a prefix: ask for two of them so.
    queries.append({"query": RARE[0].upper(), "kind": "case", "article": queries[0]["article"]})
    queries.append({"query": RARE[1][:6] + "*", "kind": "prefix", "article": queries[1]["article"]})
    for token in TOKENS:
        article = target()
        plant(rng, [article], token, count=2)
        queries.append({"query": token, "kind": "programmers' token", "article": article})
    for phrase in PHRASES:
        article = target()
        plant(rng, [article], phrase, count=1)
        # Decoys hold every word of the phrase, but apart.
        for decoy in (target(), target()):
            for word in phrase.split():
                plant(rng, [decoy], word, count=1)
        queries.append({"query": '"%s"' % phrase, "kind": "phrase", "article": article})
    for accented, query in ACCENTED:
        article = target()
        plant(rng, [article], accented, count=2)
        queries.append({"query": query, "kind": "accents folded", "article": article})
    for word in TITLE_WORDS:
        article = target()
        article.title = "%s %s" % (word, article.title)
        # Body matches elsewhere, more of them than the title's one.
        for decoy in (target(), target(), target()):
            plant(rng, [decoy], word.lower(), count=3)
        queries.append({"query": word.lower(), "kind": "title above body", "article": article})
    # Two words that meet only in one article.
    article = target()
    plant(rng, [article], RARE[2] + "ian", count=1)
    plant(rng, [article], "vexillum", count=1)
    other = target()
    plant(rng, [other], "vexillum", count=2)
    queries.append({"query": RARE[2] + "ian vexillum", "kind": "all words", "article": article})
    for phrase, subjects in zip(BODY_PHRASES, BODY_PHRASE_SUBJECTS):
        article = target()
        plant(rng, [article], phrase, count=1)
        for decoy in (target(), target()):
            decoy.title = "%s on %s and %s" % ((rng.choice(TITLE_FIRST),) + subjects)
            for word in phrase.split():
                plant(rng, [decoy], word, count=1)
        queries.append({"query": phrase, "kind": "phrase unquoted", "article": article})
    # The quoted phrases' words again, unquoted: together in one article, apart
    # in its decoys.
    for q in [q for q in queries if q["kind"] == "phrase"]:
        queries.append({"query": q["query"].strip('"'), "kind": "words near", "article": q["article"]})
    for q in queries:
        if q["kind"] in ("phrase unquoted", "words near"):
            text = q["query"]
            holders = [a for a in articles if text in " ".join(a.paragraphs).lower()]
            assert holders == [q["article"]], "phrase %r is not only in its article" % text
    return queries


class IssuePage:
    """An issue's front page, where a query must find it."""

    def __init__(self, issue, volume, number):
        self.issue = issue
        self.file = "issue%03d/index.html" % issue
        self.title = "Volume %d, Number %d" % (volume, number)
        self.keyword_id = 0


def word_order_queries(issues, issue_pages):
    """Volume and number typed in both orders, for each that the archive has."""
    queries = []
    for form, pairs in WORD_ORDER:
        for a, b in pairs:
            pages = [issue_pages.get((a, b)), issue_pages.get((b, a))]
            if all(pages):
                queries += [{"query": form % (a, b), "kind": "word order", "article": pages[0]},
                            {"query": form % (b, a), "kind": "word order", "article": pages[1]}]
                break
    return queries


def page(title, body_html, up=""):
    """A page in the sample's form; up leads from its folder to the style sheet."""
    return ("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>%s</title>\n"
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"%shexlore.css\">\n"
            "</head>\n<body>\n") % (html.escape(title), up) + body_html + "</body>\n</html>\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def article_html(article, volume, number):
    parts = ["<h1>%s</h1>\n" % html.escape(article.title),
             "<p class=\"byline\">Volume %d, Number %d</p>\n" % (volume, number)]
    for i, text in enumerate(article.paragraphs):
        if i == 4:
            parts.append("<h2>%s</h2>\n" % html.escape(sentence(random.Random(i), 4)[:-1]))
        if i == 8:
            parts.append("<pre>\n%s\n</pre>\n" % html.escape("\n".join(article.code)))
        parts.append("<p>%s</p>\n" % html.escape(text))
    parts.append("<p>Back to <a href=\"index.html\">the issue</a>.</p>\n")
    return page(article.title, "".join(parts), "../")


def volume_and_number(issue):
    return (issue - 1) // ISSUES_PER_VOLUME + 1, (issue - 1) % ISSUES_PER_VOLUME + 1


def generate(out_dir, issues, seed):
    rng = random.Random(seed)
    articles = make_articles(rng, issues)
    queries = plant_all(rng, articles)
    project = os.path.join(out_dir, "project")
    if os.path.isdir(project):
        shutil.rmtree(project)
    os.makedirs(project)
    shutil.copy(STYLE_SHEET, os.path.join(project, "hexlore.css"))

    files = ["hexlore.css", "index.html"]
    keywords = []
    next_id = [FIRST_ID]

    def keyword(name, ref):
        keywords.append('      <keyword name="%s" id="%d" ref="%s"/>'
                        % (html.escape(name), next_id[0], ref))
        next_id[0] += 1
        return next_id[0] - 1

    volumes = (issues + ISSUES_PER_VOLUME - 1) // ISSUES_PER_VOLUME
    toc = ['      <section title="Hexlore Archive" ref="index.html">']
    keyword("Archive", "index.html")
    front = ["<h1>Hexlore Archive</h1>\n<ul>\n"]
    by_issue = {}
    issue_pages = {}
    for article in articles:
        by_issue.setdefault(article.issue, []).append(article)
    for volume in range(1, volumes + 1):
        vol_file = "volume%02d.html" % volume
        files.append(vol_file)
        toc.append('        <section title="Volume %d" ref="%s">' % (volume, vol_file))
        keyword("Volume %d" % volume, vol_file)
        front.append('<li><a href="%s">Volume %d</a></li>\n' % (vol_file, volume))
        vol_body = ["<h1>Volume %d</h1>\n<ul>\n" % volume]
        first = (volume - 1) * ISSUES_PER_VOLUME + 1
        for issue in range(first, min(first + ISSUES_PER_VOLUME, issues + 1)):
            _, number = volume_and_number(issue)
            issue_file = "issue%03d/index.html" % issue
            files.append(issue_file)
            toc.append('          <section title="Number %d" ref="%s">' % (number, issue_file))
            issue_page = IssuePage(issue, volume, number)
            issue_page.keyword_id = keyword(issue_page.title, issue_file)
            issue_pages[(volume, number)] = issue_page
            vol_body.append('<li><a href="%s">Number %d</a></li>\n' % (issue_file, number))
            issue_body = ["<h1>Volume %d, Number %d</h1>\n<p>In this issue:</p>\n<ul>\n"
                          % (volume, number)]
            for article in by_issue[issue]:
                files.append(article.file)
                toc.append('            <section title="%s" ref="%s"/>'
                           % (html.escape(article.title), article.file))
                article.keyword_id = keyword(article.title, article.file)
                issue_body.append('<li><a href="article%d.html">%s</a></li>\n'
                                  % (article.slot, html.escape(article.title)))
                write(os.path.join(project, article.file), article_html(article, volume, number))
            issue_body.append("</ul>\n")
            write(os.path.join(project, issue_file),
                  page("Volume %d, Number %d" % (volume, number), "".join(issue_body), "../"))
            toc.append("          </section>")
        vol_body.append("</ul>\n")
        write(os.path.join(project, vol_file), page("Volume %d" % volume, "".join(vol_body)))
        toc.append("        </section>")
    toc.append("      </section>")
    front.append("</ul>\n")
    write(os.path.join(project, "index.html"), page("Hexlore Archive", "".join(front)))
    queries += word_order_queries(issues, issue_pages)

    qhp = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<QtHelpProject version="1.0">',
           "  <namespace>%s</namespace>" % NAMESPACE,
           "  <virtualFolder>archive</virtualFolder>",
           '  <metaData name="title" value="Hexlore Archive"/>',
           "  <filterSection>", "    <toc>"] + toc + ["    </toc>", "    <keywords>"]
    qhp += keywords + ["    </keywords>", "    <files>"]
    qhp += ["      <file>%s</file>" % f for f in files]
    qhp += ["    </files>", "  </filterSection>", "</QtHelpProject>", ""]
    write(os.path.join(project, "archive.qhp"), "\n".join(qhp))

    def place(article):
        volume, number = volume_and_number(article.issue)
        if isinstance(article, IssuePage):
            return "Volume %d" % volume
        return "Volume %d › Number %d" % (volume, number)

    middle = articles[len(articles) // 2]
    manifest = {
        "namespace": NAMESPACE,
        "topics": len(files) - 1,
        "relevance": [{"query": q["query"], "kind": q["kind"], "page": q["article"].file,
                       "title": q["article"].title, "place": place(q["article"]),
                       "id": q["article"].keyword_id} for q in queries],
        # Fixed timing set: the relevance queries plus everyday words,
        # phrases and prefixes that match many topics.
        "timing": [q["query"] for q in queries] + [
            "buffer", "the", "pointer", "memory leak", "compiler", "printer", "queue",
            "thread lock", "careful", "portable code", '"the value"', '"read the file"',
            "buff*", "comp*", "sock*", "pri*", "values loop", "for (int i = 0",
            "C++", "i < count", "node->next", "mask", "return", "struct entry",
            "bytes limit", "honest", "screens windows", "zzzz nothing here",
        ],
        "sample_topic": {"id": middle.keyword_id, "page": middle.file, "title": middle.title},
    }
    write(os.path.join(out_dir, "manifest.json"), json.dumps(manifest, indent=1,
                                                             ensure_ascii=False) + "\n")
    return os.path.join(project, "archive.qhp")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out_dir")
    parser.add_argument("--issues", type=int, default=250)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--output", help="compiled file (default OUT_DIR/archive.bch)")
    parser.add_argument("--qhelpgenerator", default=QHELPGENERATOR)
    parser.add_argument("--no-compile", action="store_true")
    args = parser.parse_args()
    if args.issues < 4:
        parser.error("at least 4 issues: the planted terms need distinct articles")
    qhp = generate(args.out_dir, args.issues, args.seed)
    if args.no_compile:
        return 0
    output = args.output or os.path.join(args.out_dir, "archive.bch")
    # Compiled under a temporary name so that a failed run leaves nothing
    # that looks finished.
    result = subprocess.run([args.qhelpgenerator, "-s", qhp, "-o", output + ".tmp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        return 1
    os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
