"""The pieces an input class of the fuzz harness is built from: the case record, the special
files a case can put in its run directory, the context that hands out base inputs and seeded
generators, and the mutators of text files.

A case names its input class, a label unique within the class, and the files of its run
directory that differ from the base run (see Context.base_files); everything else about running
and judging it is the harness's (fuzz.py).
"""
import dataclasses
import hashlib
import os
import random
import re


# Special entries of a run directory (values of Case.files besides bytes).
class Missing:
    """The path does not exist."""

    def __repr__(self):
        return "MISSING"


class Directory:
    """The path is an empty directory."""

    def __repr__(self):
        return "DIRECTORY"


@dataclasses.dataclass(frozen=True)
class Link:
    """The path is a symbolic link to target (a device such as /dev/zero or /dev/full). A case
    that puts an output of the run on /dev/full says that the run writes it: the run must not end
    with status 0."""
    target: str


MISSING = Missing()
DIRECTORY = Directory()


@dataclasses.dataclass
class Case:
    cls: str                  # input class (the NAME of its module)
    label: str                # unique within the class, e.g. "n10/n100.blocks/flip-3"
    files: dict               # run-directory path -> bytes | MISSING | DIRECTORY | Link
    args: list = dataclasses.field(default_factory=list)  # command-line arguments
    env: dict = dataclasses.field(default_factory=dict)   # environment settings (None removes one)
    stdout: str = "file"      # "file", "full" (/dev/full) or "closed"
    close_fds: tuple = ()     # further descriptors closed in the program (0: input, 2: error)
    long_ok: bool = False     # a run beyond the time limit is the run the input asks for
    names: tuple = ()         # words that name what the case changed (a clean error names one)
    readonly: tuple = ()      # paths of the run directory ("." itself) that the run finds read-only:
    #                           each says that the run writes there, so status 0 is bad output
    incomplete: tuple = ()    # inputs that the run cannot read whole (not opened, read in part or
    #                           rejected): it must end with status 1 naming each in its closing lines

    @property
    def id(self):
        return "%s:%s" % (self.cls, self.label)


# Numbers that readers get wrong: the ends of int and beyond, zero, signs, non-numbers.
EXTREME_NUMBERS = [b"0", b"-0", b"1", b"-1", b"2147483647", b"-2147483648", b"2147483648", b"-2147483649",
                   b"4294967296", b"99999999999999999999", b"1000000000", b"+5", b"0x10", b"1e9", b"3.5",
                   b"nan", b"inf", b"-", b"abc", b""]

NUMBER = re.compile(rb"-?\d+(?:\.\d+)?")
WORD = re.compile(rb"[A-Za-z_][A-Za-z0-9_]*")


class Context:
    """What every input class may use: the base circuits, the base parameter file, the keywords
    of "fl.prm", and generators seeded from the harness seed and a label (the same label gives the
    same draws in every run of the harness)."""

    def __init__(self, root, seed, circuits, base_prm):
        self.root = root
        self.seed = seed
        self.circuits = circuits          # name -> {".blocks": bytes, ".pl": bytes, ".nets": bytes}
        self.base_prm = base_prm          # bytes ending with "end\n"
        self.prm_keywords = read_prm_keywords(os.path.join(root, "src", "core", "fileio.cpp"))
        with open(os.path.join(root, "examples", "data", "G_2", "G_1.txt"), "rb") as f:
            self.repair_graph = f.read()  # the example's repair graph, "graphnum 1"

    def rng(self, label):
        h = hashlib.sha256(("%d/%s" % (self.seed, label)).encode()).digest()
        return random.Random(int.from_bytes(h[:8], "little"))

    def base_files(self, circuit="n10", prm=None):
        """The run directory of a normal run: the circuit under the base name "n100", "fl.prm",
        the directory "n100-fp", and "data" with the example's repair graph "data/G_2/G_1.txt"."""
        files = {"n100" + ext: data for ext, data in self.circuits[circuit].items()}
        files["fl.prm"] = self.base_prm if prm is None else prm
        files["n100-fp"] = DIRECTORY
        files["data"] = DIRECTORY
        files["data/G_2/G_1.txt"] = self.repair_graph
        return files

    def prm_with(self, lines):
        """The base parameter file with further lines (bytes) before its "end"."""
        body = self.base_prm[:self.base_prm.rindex(b"end")]
        return body + lines + b"\nend\n"


def read_prm_keywords(path):
    """The keywords of the parameter reader's table, in table order."""
    with open(path) as f:
        return re.findall(r'FP_PRM_(?:INT|PCT|DBL)\("([^"]+)"', f.read())


# ---- Mutators of text files: each takes the bytes and a generator and returns new bytes ----

def truncate(data, rng):
    return data[:rng.randrange(len(data) + 1)]


def flip_bytes(data, rng, count=None):
    b = bytearray(data)
    for _ in range(count or rng.randint(1, 8)):
        if not b:
            break
        b[rng.randrange(len(b))] = rng.choice([0, 9, 10, 13, 32, 40, 41, 44, 45, 58, 0x7f, 0xff,
                                               rng.randrange(256)])
    return bytes(b)


def lines_of(data):
    return data.splitlines(keepends=True)


def delete_line(data, rng):
    ls = lines_of(data)
    if ls:
        del ls[rng.randrange(len(ls))]
    return b"".join(ls)


def duplicate_line(data, rng):
    ls = lines_of(data)
    if ls:
        k = rng.randrange(len(ls))
        ls.insert(k, ls[k])
    return b"".join(ls)


def swap_lines(data, rng):
    ls = lines_of(data)
    if len(ls) > 1:
        a, b = rng.randrange(len(ls)), rng.randrange(len(ls))
        ls[a], ls[b] = ls[b], ls[a]
    return b"".join(ls)


def replace_number(data, rng, value=None):
    """One number of the file replaced by an extreme value (or by value)."""
    found = list(NUMBER.finditer(data))
    if not found:
        return data
    m = rng.choice(found)
    v = value if value is not None else rng.choice(EXTREME_NUMBERS)
    return data[:m.start()] + v + data[m.end():]


def replace_name(data, rng, length):
    """One word of the file replaced by a name of the given length."""
    found = list(WORD.finditer(data))
    if not found:
        return data
    m = rng.choice(found)
    return data[:m.start()] + b"n" * length + data[m.end():]


def long_line(data, rng, length=None):
    ls = lines_of(data)
    k = rng.randrange(len(ls) + 1)
    ls.insert(k, b"x" * (length or rng.choice([1023, 1024, 5000, 100000])) + b"\n")
    return b"".join(ls)


def insert_byte(data, rng, byte=b"\0"):
    k = rng.randrange(len(data) + 1)
    return data[:k] + byte + data[k:]


def set_count(data, keyword, value, nth=0):
    """The value of the nth line "keyword : value" replaced (the declared count of a section)."""
    found = list(re.finditer(rb"(?m)^(\s*" + re.escape(keyword) + rb"\s*:\s*)(\S*)", data))
    if not found:
        return data
    m = found[min(nth, len(found) - 1)]
    return data[:m.start(2)] + value + data[m.end(2):]


def count_of(data, keyword):
    m = re.search(rb"(?m)^\s*" + re.escape(keyword) + rb"\s*:\s*(-?\d+)", data)
    return int(m.group(1)) if m else 0


def last_line(run_dir, stream):
    """The last line of a case's captured "stdout" or "stderr" (kept beside its run directory),
    "" when there is none."""
    try:
        with open(os.path.join(run_dir, "..", stream), "rb") as f:
            return f.read().decode("latin-1").rstrip("\n").split("\n")[-1]
    except OSError:
        return ""


LINE_END_FORMS = {
    "crlf": lambda d: d.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"),
    "lf": lambda d: d.replace(b"\r\n", b"\n"),
    "cr": lambda d: d.replace(b"\r\n", b"\n").replace(b"\n", b"\r"),
    "no-final-end": lambda d: d.rstrip(b"\r\n"),
    "tabs": lambda d: d.replace(b" ", b"\t"),
}

# Random mutations by name, for the classes that draw them.
RANDOM_MUTATIONS = {
    "truncate": truncate,
    "flip": flip_bytes,
    "delete-line": delete_line,
    "duplicate-line": duplicate_line,
    "swap-lines": swap_lines,
    "number": replace_number,
    "nul": insert_byte,
    "long-line": long_line,
    "long-name": lambda d, rng: replace_name(d, rng, rng.choice([127, 128, 200, 1100])),
}


def random_mutations(data, rng):
    """One to three mutations of RANDOM_MUTATIONS drawn in turn (one most often): the new bytes and
    the names of the steps."""
    names = sorted(RANDOM_MUTATIONS)
    steps = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        step = rng.choice(names)
        steps.append(step)
        data = RANDOM_MUTATIONS[step](data, rng)
    return data, steps
