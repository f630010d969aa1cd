#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) and dictionaries
(fuzz/<target>.dict) from the shipped content, so they can be made again after the
content changes. Seeds are kept small: the fuzzers spend their time mutating, and
the committed corpus stays a few hundred KB. Files a fuzzer found and that a fix
keeps (regression seeds, named regress-*) are left as they are."""
import hashlib
import json
import os
import sqlite3
import struct
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
MAX_CONTENT_SEED = 6000  # bytes of JSON per content seed


def clear(target):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    for name in os.listdir(d):
        if not name.startswith("regress-"):
            os.remove(os.path.join(d, name))
    return d


def put(d, name, data):
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


# ---- content: first byte is the kind (0 scene, 1 template, 2 settings, 3 sprites, 4 input map)

def content_files(sub):
    out = []
    base = os.path.join(CONTENT, sub)
    for dirpath, _, files in os.walk(base):
        for f in files:
            if f.endswith(".json"):
                out.append(os.path.join(dirpath, f))
    return sorted(out)


def json_words(doc, keys, values):
    if isinstance(doc, dict):
        for k, v in doc.items():
            keys.add(k)
            if k in ("type", "template") and isinstance(v, str):
                values.add(v)
            json_words(v, keys, values)
    elif isinstance(doc, list):
        for v in doc:
            json_words(v, keys, values)


def content_corpus():
    d = clear("content")
    keys, values = set(), set()
    seen = set()
    for kind, sub in ((0, "scenes"), (1, "resources")):
        for path in content_files(sub):
            data = read(path)
            json_words(json.loads(data), keys, values)
            # Compact the JSON: the same structure in fewer bytes to mutate.
            compact = json.dumps(json.loads(data), separators=(",", ":")).encode()
            if len(compact) > MAX_CONTENT_SEED or compact in seen:
                continue
            seen.add(compact)
            name = os.path.relpath(path, os.path.join(CONTENT, sub)).replace("/", "_")[:-5]
            put(d, "%s-%s" % (sub[:-1], name), bytes([kind]) + compact)
    for kind, rel in ((2, "settings.json"), (3, "sprites/sprites.json"), (4, "data/input_map.json")):
        data = read(os.path.join(CONTENT, rel))
        json_words(json.loads(data), keys, values)
        put(d, os.path.basename(rel)[:-5], bytes([kind]) + data)
    words = sorted(keys | values) + ["true", "false", "null", "1e39", "-0", "[]", "{}"]
    for target in ("content", "validate"):
        with open(os.path.join(ROOT, "fuzz", target + ".dict"), "w") as f:
            f.write("# JSON keys, component types and templates of the shipped content\n")
            for w in words:
                f.write("%s\n" % json.dumps(json.dumps(w)))  # the word with its JSON quotes


# ---- validate: first byte picks the file (0 scene Fuzz, 1 scene Level_1, 2 template Fuzz,
# 3 template Mission_1, 4 template pluginMangers (the mission catalogue), 5 template Easy_TDM)

def validate_corpus():
    d = clear("validate")
    named = ((1, "scenes/Level_1.json"), (3, "resources/Mission_1.json"), (4, "resources/pluginMangers.json"),
             (5, "resources/Easy_TDM.json"))
    for kind, rel in named:
        compact = json.dumps(json.loads(read(os.path.join(CONTENT, rel))), separators=(",", ":")).encode()
        put(d, os.path.basename(rel)[:-5], bytes([kind]) + compact)
    for kind, sub, names in ((0, "scenes", ("Firefight", "MedikitStore", "TD")),
                             (2, "resources", ("Blocks/Guard", "Enemies/ArmedTruck", "Weapons/Rocket"))):
        for name in names:
            data = read(os.path.join(CONTENT, sub, name + ".json"))
            compact = json.dumps(json.loads(data), separators=(",", ":")).encode()
            put(d, "fuzz-" + name.replace("/", "_"), bytes([kind]) + compact)


# ---- wav

def wav(fmt_tag, channels, rate, bits, frames, extra_chunks=b"", extensible=False, samples=None):
    block = channels * bits // 8
    if samples is None:
        samples = bytes((i * 37) & 0xFF for i in range(frames * block))
    if extensible:
        fmt = struct.pack("<HHIIHHHHIH14s", 0xFFFE, channels, rate, rate * block, block, bits, 22, bits, 0,
                          fmt_tag, b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71")
    else:
        fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra_chunks
    body += b"data" + struct.pack("<I", len(samples)) + samples
    if len(samples) % 2:
        body += b"\x00"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wav_corpus():
    d = clear("wav")
    floats = b"".join(struct.pack("<f", v) for v in (0.0, 0.5, -0.5, 1.0, -1.0, 2.0, float("nan"), -3.0))
    listing = b"LIST" + struct.pack("<I", 9) + b"INFOabcde" + b"\x00"
    seeds = {
        "pcm8-mono": wav(1, 1, 8000, 8, 16),
        "pcm16-mono": wav(1, 1, 22050, 16, 16),
        "pcm16-stereo": wav(1, 2, 44100, 16, 8),
        "pcm24-mono": wav(1, 1, 48000, 24, 8),
        "pcm32-stereo": wav(1, 2, 44100, 32, 4),
        "float32-mono": wav(3, 1, 44100, 32, 8, samples=floats),
        "extensible-pcm16": wav(1, 2, 44100, 16, 4, extensible=True),
        "extensible-float": wav(3, 1, 44100, 32, 8, extensible=True, samples=floats),
        "list-chunk-odd": wav(1, 1, 8000, 8, 5, extra_chunks=listing),
        "empty-data": wav(1, 1, 8000, 16, 0),
        "shipped-click": read(os.path.join(CONTENT, "sounds", "click.wav")),
    }
    for name, data in seeds.items():
        put(d, name + ".wav", data)
    with open(os.path.join(ROOT, "fuzz", "wav.dict"), "w") as f:
        for w in ("RIFF", "WAVE", "fmt ", "data", "LIST", "fact", "INFO"):
            f.write('"%s"\n' % w)
        for v in (1, 3, 0xFFFE, 8, 16, 24, 32, 44100):
            f.write('"%s"\n' % "".join("\\x%02X" % b for b in struct.pack("<H", v & 0xFFFF)))


# ---- script

def script_corpus():
    d = clear("script")
    seeds = {
        "start-level": """0.5 call StarterScriptConsent.AcceptBtnClicked
2.0 call MissionManager.SetSelectedMission Mission_1
2.1 load Level_1
5.6 tap TapToPlay                       # shown once the objective has typed out
6.0 call SoldierHealth.ApplyDamage 1000
""",
        "deathmatch": """0.5 call StarterScriptConsent.AcceptBtnClicked
2.1 load TDM
60 print TDM_Manager.playerTeamKillCount
70 call TDM_Manager.KillCounterManager 1
300 tap ContinueButton
""",
        "inputs": """1 press "Select Next Weapon"
1.5 release Fire
2 axis "Mouse X" 0.5
2 axis Horizontal -1
3 key w down
3.5 key "left shift" up
4 pointer 965 440 down
4.2 pointer 965 440 up right
5 call InputControl.GrenadeThrow true
6 quit
""",
        "comments": """# a comment line

  0.25   print InputControl.moveX
1e1 tap "Canvas/Screens/MainMenu/Play Button"  # trailing comment
""",
    }
    for name, text in seeds.items():
        put(d, name + ".script", text)
    imap = json.loads(read(os.path.join(CONTENT, "data", "input_map.json")))
    scenes = [f[:-5] for f in os.listdir(os.path.join(CONTENT, "scenes")) if f.endswith(".json")]
    words = ["call", "print", "tap", "axis", "press", "release", "key", "pointer", "load", "quit",
             "down", "up", "left", "right", "middle", "true", "false", "#", "\""]
    words += sorted(imap.get("buttons", {})) + sorted(imap.get("axes", {})) + sorted(scenes)
    words += ["StarterScriptConsent.AcceptBtnClicked", "MissionManager.SetSelectedMission", "SoldierHealth.ApplyDamage",
              "InputControl.moveX", "InputControl.GrenadeThrow", "TDM_Manager.KillCounterManager"]
    with open(os.path.join(ROOT, "fuzz", "script.dict"), "w") as f:
        for w in words:
            f.write("%s\n" % json.dumps(w))


# ---- prefs: store files

CREATE = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"


def store(statements, journal="delete", page_size=None):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "s.sqlite")
        db = sqlite3.connect(path)
        if page_size:
            db.execute("PRAGMA page_size=%d" % page_size)
        db.execute("PRAGMA journal_mode=%s" % journal)
        for s in statements:
            db.execute(*s) if isinstance(s, tuple) else db.execute(s)
        db.commit()
        db.close()
        return read(path)


def prefs_corpus():
    d = clear("prefs")
    rows = [("TotalCoins", "int", 5000), ("Volume", "float", 0.75), ("DifficultyLevel", "string", "Hard"),
            ("isCutScenePlayed", "string", "True")]
    inserts = [("INSERT INTO prefs VALUES (?, ?, ?)", r) for r in rows]
    good = store([CREATE] + inserts, page_size=512)
    seeds = {
        "store": good,
        "empty-store": store([CREATE], page_size=512),
        "no-table": store(["PRAGMA user_version=1"], page_size=512),
        "other-table": store(["CREATE TABLE other (a)"], page_size=512),
        "wrong-columns": store(["CREATE TABLE prefs (key TEXT PRIMARY KEY, value)"], page_size=512),
        "odd-values": store([CREATE, ("INSERT INTO prefs VALUES (?, ?, ?)", ("k", "int", "12abc")),
                             ("INSERT INTO prefs VALUES (?, ?, ?)", ("f", "float", None)),
                             ("INSERT INTO prefs VALUES (?, ?, ?)", ("b", "blob", b"\x00\x01")),
                             ("INSERT INTO prefs VALUES (?, ?, ?)", ("s", "string", 3.5))], page_size=512),
        "wal-store": store([CREATE] + inserts, journal="wal", page_size=512),
        "truncated": good[:700],
        "garbage": bytes((i * 131 + 7) & 0xFF for i in range(600)),
        "text": b"TotalCoins=5000\n",
        "empty": b"",
    }
    for name, data in seeds.items():
        put(d, name, data)
    with open(os.path.join(ROOT, "fuzz", "prefs.dict"), "w") as f:
        for w in ("SQLite format 3\\x00", "prefs", "TotalCoins", "int", "float", "string", "CREATE TABLE",
                  "PRIMARY KEY", "sqlite_autoindex_prefs_1", "NOT NULL", "TEXT"):
            f.write('"%s"\n' % w)


def prefs_command_corpus():
    d = clear("prefs_command")
    seeds = {
        "list": "list", "help": "help", "get": "get\nTotalCoins", "get-missing": "get\nNope\n--prefs\np.sqlite",
        "set-int": "set\nTotalCoins\nint\n+5000", "set-float": "set\nVolume\nfloat\n0.5",
        "set-string": "set\nName\nstring\na\tb\\c", "set-bad": "set\nK\nint\n99999999999",
        "options-end": "--prefs=x.sqlite\nset\n--\n--prefs\nstring\nv", "twice": "--prefs\na\n--prefs\nb\nlist",
    }
    for name, text in seeds.items():
        put(d, name, text)


if __name__ == "__main__":
    only = set(sys.argv[1:])
    for target, make in (("content", content_corpus), ("validate", validate_corpus), ("wav", wav_corpus), ("script", script_corpus),
                         ("prefs", prefs_corpus), ("prefs_command", prefs_command_corpus)):
        if not only or target in only:
            make()
