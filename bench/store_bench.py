#!/usr/bin/env python3
"""Times the label-store commands and the same statements in the sqlite3 shell, on the same file.

    bench/store_bench.py [--bench BUILD/quorix_store_bench] [--dir DIR] [--rows N] [--reps N]

Runs quorix_store_bench, which seeds DIR/data.db (10,000 designs by default) and prints the median time of
each command. For each command it then runs the sqlite3 shell on the same file with the statements that
command runs, each after a fresh `.open` (a new connection, as every command opens its own): a batch of K
such pairs is timed against a batch of K bare `.open`s, and the difference divided by K is one sample of
the statements' cost in the shell (first statement on a connection, schema load and output included).
Both sides are run alternately over several rounds, so that load elsewhere on the machine hits both
alike. Prints the median of each side, the ratio ours / sqlite3, and the range of the rounds' ratios.

The same commands are then timed from the page of the real application on the same file, through the bridge
(bench/store_page_calls.mjs, under xvfb-run and WebKitWebDriver), with the bridge's round trip of a command
that does nothing (get_platform_info) beside them: the cost a user waits for, of which the in-process time
is one part.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

LIST_COLUMNS = "id, name, description, key, width, height, thumbnail, created_at"
ORDER = "ORDER BY datetime(created_at) DESC, id DESC"


def page_of(where, limit):
    """The page query of list_labels: the page's ids in order first, then their rows."""
    return (f"SELECT {LIST_COLUMNS} FROM labels WHERE id IN (SELECT id FROM labels {where}{ORDER} {limit}) "
            f"{ORDER}")


def sql_text(value):
    return "'" + value.replace("'", "''") + "'"


def design_literals():
    """Literals of the same sizes as the benchmark's own save and update (content ~20 KB, thumbnail ~15 KB)."""
    content = '{"attrs":{"width":226,"height":113},"className":"Stage","children":[{"className":"Layer","children":['
    n = 0
    while len(content) < 20 * 1024 - 200:
        content += ('' if n == 0 else ',') + (
            '{"attrs":{"id":"shape-0-%d","x":%d,"y":%d,"width":%d,"height":%d,"text":"Item %d","fontSize":14,'
            '"fill":"#000000"},"className":"Text"}' % (n, n * 7 % 400, n * 13 % 400, n * 17 % 400, n * 3 % 400, n))
        n += 1
    content += "]}]}"
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    thumb = "data:image/png;base64,iVBORw0KGgo"
    i = 0
    while len(thumb) < 15 * 1024:
        thumb += alphabet[(i * 2654435761) % 64]
        i += 1
    return sql_text(content), sql_text(thumb)


def statements(op, i, keyword, rows, content, thumb):
    """The SQL that command `op` runs for its i-th call (values inlined: the shell has no bound parameters here)."""
    if op == "list_labels":
        return ["SELECT COUNT(*) FROM labels", page_of("", "LIMIT 16 OFFSET 0")]
    if op == "list_labels_keyword":
        p = sql_text(f"%{keyword}%")
        where = f"WHERE name LIKE {p} OR description LIKE {p} "
        return [f"SELECT COUNT(*) FROM labels {where}", page_of(where, "LIMIT 16 OFFSET 0")]
    row = 1 + (i * 7919) % rows
    if op == "get_label_by_key":
        return ["SELECT id, name, description, key, width, height, shape_type, margin, content, thumbnail, "
                f"created_at, updated_at FROM labels WHERE key = 'B{row:09d}'"]
    now = sql_text(time.strftime("%Y-%m-%dT%H:%M:%S.123456+00:00", time.gmtime()))
    if op == "save_label":
        return ["INSERT INTO labels (name, description, key, width, height, shape_type, margin, content, thumbnail, "
                f"created_at, updated_at) VALUES ('Design 0', 'product sku0 lot0 batch fragile', 'S{i:09d}', 60.0, "
                f"30.0, 'rectangle', 1.5, {content}, {thumb}, {now}, {now})"]
    if op == "update_label":
        return [f"UPDATE labels SET name = 'Design 0', description = 'product sku{row} lot{row % 100} batch fragile', "
                f"width = 60.0, height = 30.0, shape_type = 'rectangle', margin = 1.5, content = {content}, "
                f"thumbnail = {thumb}, updated_at = {now} WHERE id = {row}"]
    raise ValueError(op)


def run_shell(script):
    t0 = time.perf_counter()
    done = subprocess.run(["sqlite3", "-batch", "-bail"], input=script.encode(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - t0
    if done.returncode != 0:
        sys.exit("sqlite3 failed: " + done.stderr.decode(errors="replace")[:500])
    return elapsed


def shell_median_us(op, db_file, batch, batches, keyword, rows, literals):
    samples = []
    serial = 0
    opener = f".open {db_file}\n"
    for _ in range(batches):
        parts = []
        for _ in range(batch):
            parts.append(opener + "".join(s + ";\n" for s in statements(op, serial, keyword, rows, *literals)))
            serial += 1
        with_statements = run_shell("".join(parts))
        bare = run_shell(opener * batch)
        samples.append((with_statements - bare) / batch * 1e6)
    if op == "save_label":
        run_shell(f".open {db_file}\nDELETE FROM labels WHERE key LIKE 'S%';\n")
    return statistics.median(samples)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bench", default=os.path.join(HERE, "..", "build", "quorix_store_bench"))
    ap.add_argument("--dir", default=None, help="a home folder; the library is DIR/data/quorix/data.db")
    ap.add_argument("--rows", type=int, default=10000)
    ap.add_argument("--reps", type=int, default=101)
    ap.add_argument("--batches", type=int, default=5, help="shell batches per command and round")
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()
    if not shutil.which("sqlite3"):
        sys.exit("the sqlite3 shell is not installed (Debian package sqlite3)")

    uptime = lambda: subprocess.run(["uptime"], stdout=subprocess.PIPE, text=True).stdout.strip()
    print(f"before: {uptime()}")
    # A home of the application's shape, so that the application's own page opens the same file.
    home = args.dir or os.path.join(tempfile.gettempdir(), "quorix-store-bench-home")
    library = os.path.join(home, "data", "quorix")
    os.makedirs(library, exist_ok=True)
    cmd = [args.bench, "--json", "--rows", str(args.rows), "--reps", str(args.reps), "--dir", library]
    literals = design_literals()
    batch_of = {"list_labels": 3, "list_labels_keyword": 3, "get_label_by_key": 200, "save_label": 20,
                "update_label": 20}
    ours_runs, shell_runs = {op: [] for op in batch_of}, {op: [] for op in batch_of}
    opening = []
    for _ in range(args.rounds):
        ours = json.loads(subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout)
        db_file, keyword, figures = ours["file"], ours["keyword"], ours["figures"]
        opening.append(figures["open_database"]["median_us"])
        for op, batch in batch_of.items():
            ours_runs[op].append(figures[op]["median_us"])
            shell_runs[op].append(shell_median_us(op, db_file, batch, args.batches, keyword, args.rows, literals))

    page, page_failure = page_figures(home, args.rows, args.reps, keyword)

    print(f"{ours['rows']} designs in {db_file}; {args.rounds} rounds")
    print(f"{'command':<22} {'ours (us)':>12} {'sqlite3 (us)':>13} {'ratio':>7}   rounds' ratios     {'from the page (us)':>18}")
    for op in batch_of:
        mine, shell = statistics.median(ours_runs[op]), statistics.median(shell_runs[op])
        each = [m / s for m, s in zip(ours_runs[op], shell_runs[op])]
        from_page = f"{page[op]:>18.1f}" if page else f"{'-':>18}"
        print(f"{op:<22} {mine:>12.1f} {shell:>13.1f} {mine / shell:>6.2f}x   "
              f"{min(each):.2f}x .. {max(each):.2f}x   {from_page}")
    if page:
        print(f"{'bridge alone':<22} {'':>12} {'':>13} {'':>7}   {'':>14}   {page['get_platform_info']:>18.1f}"
              "   (get_platform_info: a command that does nothing)")
    print(f"after: {uptime()}")
    print(f"{'open_database alone':<22} {statistics.median(opening):>12.1f}   (the schema step alone; a command runs it only for a file it has not seen as it is now)")
    if page_failure:
        # What was measured stands; the part that failed is named, and the run says so by its status.
        print(f"the figures from the page are missing: {page_failure}")
        sys.exit(1)

def page_figures(home, rows, reps, keyword):
    """The commands timed from the application's page, and why they are missing (None, None when the page
    cannot be run here at all)."""
    script = os.path.join(HERE, "store_page_calls.mjs")
    runner = ["xvfb-run", "-a", "-s", "-screen 0 1400x900x24"] if not os.environ.get("DISPLAY") else []
    if runner and not shutil.which("xvfb-run"):
        print("(no display and no xvfb-run: the figures from the page are left out)")
        return None, None
    done = subprocess.run(runner + ["node", script, home, str(rows), str(reps), keyword], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        return None, "the page's run (bench/store_page_calls.mjs) ended with status %d: %s" % (
            done.returncode, done.stderr.strip()[-2000:])
    # The steps a busy machine failed and the run tried again, which it says on its error output.
    for line in done.stderr.splitlines():
        if "trying again" in line:
            print(f"(the page's run: {line.strip()})")
    return json.loads(done.stdout.strip().splitlines()[-1]), None


if __name__ == "__main__":
    main()
