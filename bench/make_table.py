#!/usr/bin/env python3
"""Writes a fleet list as a spreadsheet exports it, for the table benchmark.

Usage: make_table.py ROWS PLATES > fleet.csv
PLATES is a file of plate numbers, one per line (bench/make_plates.py's
regular rows); each row of the CSV has six columns, the plate in the
third, and about one field in ten quoted (some holding a comma or a doubled
quote). CRLF line ends and a header, as spreadsheets write them. Seeded:
every run writes the same file.
"""
import random
import sys


def main():
    rows = int(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as plates_file:
        plates = plates_file.read().splitlines()
    rng = random.Random(20180115)
    names = ["张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊"]
    models = ["比亚迪 秦", "大众 朗逸", "丰田 卡罗拉", "五菱 宏光, MINI", '特斯拉 "Model 3"']
    out = ["序号,车主,车牌号,车型,登记日期,备注\r\n"]
    for i in range(rows):
        fields = [str(i + 1), rng.choice(names), plates[i % len(plates)], rng.choice(models),
                  f"20{rng.randint(10, 25)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}", ""]
        cells = []
        for field in fields:
            if rng.random() < 0.1 or any(c in field for c in ',"'):
                field = '"' + field.replace('"', '""') + '"'
            cells.append(field)
        out.append(",".join(cells) + "\r\n")
    sys.stdout.buffer.write("".join(out).encode("utf-8"))


if __name__ == "__main__":
    main()
