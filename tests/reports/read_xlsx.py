#!/usr/bin/env python3
"""Reads an .xlsx workbook with nothing but the standard library, independently of the program that
wrote it, and prints what a spreadsheet program would see as JSON:
  {"sheets": [names], "rows": [[{"t": "n"|"s", "v": value, "bold": bool}, ...], ...], "widths": n}
Cells are listed by column from A; a missing cell is null."""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"


def column_index(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    n = 0
    for ch in letters:
        n = n * 26 + (ord(ch) - 64)
    return n - 1


def main(path):
    z = zipfile.ZipFile(path)
    assert z.testzip() is None, "corrupt member"
    workbook = ET.fromstring(z.read("xl/workbook.xml"))
    sheets = [s.get("name") for s in workbook.find("m:sheets", NS)]
    rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels}
    first = workbook.find("m:sheets", NS)[0]
    target = targets[first.get(REL)]
    sheet = ET.fromstring(z.read("xl/" + target.lstrip("/").replace("xl/", "")))
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
            shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    fonts = styles.find("m:fonts", NS).findall("m:font", NS)
    xfs = styles.find("m:cellXfs", NS).findall("m:xf", NS)

    def bold(style):
        font = fonts[int(xfs[int(style)].get("fontId", "0"))]
        return font.find("m:b", NS) is not None

    rows = []
    for row in sheet.find("m:sheetData", NS).findall("m:row", NS):
        index = int(row.get("r")) - 1
        while len(rows) < index:
            rows.append([])
        cells = []
        for c in row.findall("m:c", NS):
            col = column_index(c.get("r"))
            while len(cells) < col:
                cells.append(None)
            kind = c.get("t", "n")
            if kind == "s":
                value = shared[int(c.find("m:v", NS).text)]
                kind = "s"
            elif kind == "inlineStr":
                value = "".join(t.text or "" for t in c.find("m:is", NS).iter("{%s}t" % NS["m"]))
                kind = "s"
            elif kind == "str":
                value = c.find("m:v", NS).text
                kind = "s"
            else:
                v = c.find("m:v", NS)
                value = float(v.text) if v is not None else None
            cells.append({"t": kind, "v": value, "bold": bold(c.get("s", "0"))})
        rows.append(cells)
    cols = sheet.find("m:cols", NS)
    print(json.dumps({"sheets": sheets, "rows": rows, "widths": 0 if cols is None else len(cols)}))


if __name__ == "__main__":
    main(sys.argv[1])
