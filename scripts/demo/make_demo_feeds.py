#!/usr/bin/env python3
"""Writes a small feed list and the feeds it names, served from 127.0.0.1:PORT, for
screenshots and manual trials: make_demo_feeds.py OUT_DIR PORT [FIRST]
FIRST names the feed the list starts with, so the window opens on it (default: science);
"atom" adds an Atom feed whose bodies are XHTML, listed only when it comes first.
One feed of the list points at a port nobody serves, so it fails."""
import datetime
import sys
from pathlib import Path
from xml.sax.saxutils import escape

out, port = Path(sys.argv[1]), int(sys.argv[2])
first = sys.argv[3] if len(sys.argv) > 3 else "science"
now = datetime.datetime.now(datetime.timezone.utc)

FEEDS = {
    "science": ("Новости науки", "Открытия, экспедиции и эксперименты", [
        ("Телескоп увидел самую далёкую галактику", "Астрономы", "Космос"),
        ("Учёные вырастили кристалл за три дня", "Мария Сидорова", "Химия"),
        ("Полярная экспедиция вернулась с новыми данными о льде", "Иван Петров", "Климат"),
        ("Новый материал проводит ток без потерь при -20 °C", "Редакция", "Физика"),
        ("Археологи нашли берестяную грамоту XII века", "Анна Орлова", "История"),
        ("Как спят дельфины: результаты пятилетнего наблюдения", "Редакция", "Биология"),
        ("Квантовый компьютер решил задачу о рюкзаке", "Пётр Смирнов", "Вычисления"),
        ("Метеорный поток Геминиды: когда и где смотреть", "Астрономы", "Космос"),
    ]),
    "engineering": ("Engineering notes", "Posts about building software", [
        ("Conditional GET: saving bandwidth with ETag and Last-Modified", "Dana", "HTTP"),
        ("Parsing hostile XML without recursion", "Lee", "XML"),
        ("Why our feed reader stores every document", "Sam", "Design"),
        ("Benchmarking on a two-core machine", "Dana", "Performance"),
        ("A thin Qt model over our own tree", "Lee", "Qt"),
        ("Windows-1251 in 2026", "Sam", "Encodings"),
    ]),
    "weather": ("Погода в Москве", "Прогноз на ближайшие дни", [
        ("Сегодня: облачно, -3 °C, лёгкий снег", "", "Прогноз"),
        ("Завтра: ясно, -7 °C, ветер северный", "", "Прогноз"),
        ("Выходные: оттепель до +1 °C", "", "Прогноз"),
    ]),
    "releases": ("Release notes", "New versions of the tools we use", [
        ("libcurl 8.11 released", "curl", "Release"),
        ("Qt 6.8 LTS is out", "Qt", "Release"),
        ("GoogleTest 1.16", "Google", "Release"),
        ("CMake 3.31 brings new presets", "Kitware", "Release"),
    ]),
    # Text windows-1251 has no room for: it must show as written all the same.
    "world": ("Zürich Café — 東京", "Grüße, Καλημέρα, 你好 😀", [
        ("Zürich Café — 東京", "José Ñúñez", "Español"),
        ("Grüße aus München: Straßenfest am Wochenende", "Jürgen Groß", "Deutsch"),
        ("Ça va ? Le café de la gare rouvre ses portes", "Hélène Lefèvre", "Français"),
        ("¿Qué tal? Año nuevo en la montaña", "Íñigo Peña", "Español"),
        ("Καλημέρα κόσμε: νέα από την Αθήνα", "Γιώργος Παπαδόπουλος", "Ελληνικά"),
        ("北京欢迎你：春节庙会开幕", "李小龙", "中文"),
        ("Emoji in titles 🎉🚀😀", "Sam", "Unicode"),
    ]),
    "greek": ("Νέα της Αθήνας", "Ειδήσεις και καιρός", [
        ("Ηλιοφάνεια και 18 °C στην Αθήνα", "Μαρία", "Καιρός"),
        ("Νέα γραμμή μετρό ανοίγει", "Νίκος", "Πόλη"),
    ]),
}

# A feed nobody serves: the tree shows it failed, with the reason as its tool tip.
BROKEN = ("Сломанный канал", f"http://127.0.0.1:{port + 1}/broken.xml")

# The first node is a feed, so that the window opens on a page; None: the top level.
LIST = [
    (None, ["science"]),
    ("Техника", ["engineering", "releases"]),
    ("Zürich · Ελληνικά · 東京 😀", ["world", "greek"]),
    ("Разное", ["weather", "broken"]),
]
LIST = [(None, [first])] + [
    (folder, [name for name in names if name != first]) for folder, names in LIST]
LIST = [(folder, names) for folder, names in LIST if names]


# Bodies written as XHTML inside the document, not escaped: the page shows their markup.
ATOM = ("Журнал разработчика", [
    ("Разбор XHTML в Atom", "Анна Орлова",
     '<h3>Что изменилось</h3><p>Тексты с <code>type="xhtml"</code> теперь видны '
     'целиком: <b>жирный</b>, <i>курсив</i> и <a href="/blog/xhtml.html">ссылки</a>.</p>'
     '<ul><li>списки;</li><li>таблицы;</li>'
     '<li>цитаты.</li></ul>'),
    ("Краткая заметка", "Редакция",
     '<p>Только <em>summary</em> в XHTML, без <code>content</code>.</p>'
     '<blockquote><p>Цитата остаётся цитатой.</p></blockquote>'),
])


def atom(name):
    title, entries = ATOM
    parts = ['<?xml version="1.0" encoding="utf-8"?>',
             '<feed xmlns="http://www.w3.org/2005/Atom">',
             f"<title>{escape(title)}</title>",
             "<subtitle>Заметки о форматах лент</subtitle>",
             f'<link href="http://127.0.0.1:{port}/{name}/"/>',
             f"<id>http://127.0.0.1:{port}/{name}/</id>",
             f"<updated>{now.strftime('%Y-%m-%dT%H:%M:%SZ')}</updated>"]
    for n, (entry_title, author, body) in enumerate(entries):
        date = (now - datetime.timedelta(hours=3 * n + 1)).strftime("%Y-%m-%dT%H:%M:%SZ")
        element = "content" if n == 0 else "summary"
        parts.append(f"<entry><title>{escape(entry_title)}</title>"
                     f'<link href="http://127.0.0.1:{port}/{name}/{n + 1}.html"/>'
                     f"<id>http://127.0.0.1:{port}/{name}/{n + 1}</id>"
                     f"<updated>{date}</updated><author><name>{escape(author)}</name></author>"
                     f'<{element} type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">'
                     f"{body}</div></{element}></entry>")
    parts.append("</feed>")
    return "\n".join(parts) + "\n"


def rss(name, title, description, items):
    parts = ['<?xml version="1.0" encoding="utf-8"?>', '<rss version="2.0"><channel>',
             f"<title>{escape(title)}</title><link>http://127.0.0.1:{port}/{name}/</link>",
             f"<description>{escape(description)}</description>"]
    for n, (item_title, author, category) in enumerate(items):
        date = (now - datetime.timedelta(hours=5 * n + 1)).strftime("%a, %d %b %Y %H:%M:%S GMT")
        body = (f"<p>{escape(item_title)}.</p><p>Подробности — в полной версии материала. "
                f"Details follow in the full article, with pictures and links.</p>")
        parts.append(f"<item><title>{escape(item_title)}</title>"
                     f"<link>http://127.0.0.1:{port}/{name}/{n + 1}.html</link>"
                     f"<description>{escape(body)}</description>"
                     f"<author>{escape(author)}</author><category>{escape(category)}</category>"
                     f"<pubDate>{date}</pubDate></item>")
    parts.append("</channel></rss>")
    return "\n".join(parts) + "\n"


out.mkdir(parents=True, exist_ok=True)
outlines = []
for folder, names in LIST:
    if folder:
        outlines.append(f'    <outline title="{escape(folder)}" expanded="true">')
    for name in names:
        if name == "atom":
            (out / "atom.xml").write_text(atom(name), encoding="utf-8")
            outlines.append(f'        <outline title="{escape(ATOM[0])}" type="rss" '
                            f'xmlUrl="http://127.0.0.1:{port}/atom.xml" />')
            continue
        if name == "broken":
            outlines.append(f'        <outline title="{escape(BROKEN[0])}" type="rss" '
                            f'xmlUrl="{BROKEN[1]}" />')
            continue
        title, description, items = FEEDS[name]
        (out / f"{name}.xml").write_text(rss(name, title, description, items), encoding="utf-8")
        for n, (item_title, _, _) in enumerate(items):
            page_dir = out / name
            page_dir.mkdir(exist_ok=True)
            (page_dir / f"{n + 1}.html").write_text(
                f"<html><head><meta charset='utf-8'><title>{escape(item_title)}</title></head>"
                f"<body><h1>{escape(item_title)}</h1><p>The full article.</p></body></html>",
                encoding="utf-8")
        outlines.append(f'        <outline title="{escape(title)}" type="rss" '
                        f'xmlUrl="http://127.0.0.1:{port}/{name}.xml" />')
    if folder:
        outlines.append("    </outline>")
(out / "feeds.opml").write_text(
    '<?xml version="1.0" encoding="utf-8"?>\n<opml version="1.0">\n<head><title>Demo</title></head>\n'
    "<body>\n" + "\n".join(outlines) + "\n</body>\n</opml>\n", encoding="utf-8")
