"""Sample files for dictionary training: small JSON-like records that share
a lot of structure, generated with a fixed seed."""
import random

WORDS = "alpha beta gamma delta omega north south east west red green blue".split()


def record(rng, i):
    tags = ", ".join('"%s"' % rng.choice(WORDS) for _ in range(rng.randint(2, 6)))
    return ('{"id": %d, "name": "user-%s-%d", "email": "user%d@example.com", "tags": [%s], '
            '"active": %s, "score": %d, "city": "%s"}\n'
            % (i, rng.choice(WORDS), rng.randint(0, 999), rng.randint(0, 99999), tags,
               rng.choice(["true", "false"]), rng.randint(0, 10000), rng.choice(WORDS).title()))


def samples(count=200, seed=7, records=6):
    """{relative path: content} for `count` sample files."""
    rng = random.Random(seed)
    out = {}
    for n in range(count):
        out["samples/s%03d.json" % n] = "".join(record(rng, n * 10 + k) for k in range(records))
    return out
