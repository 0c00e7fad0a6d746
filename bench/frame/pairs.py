"""Alternated pairs: two commands run in turn, so load that comes and goes
on a shared machine weighs on both sides of a pair alike, and one figure
line per comparison with its median, min, max, bound and verdict."""


def alternated(first, second, pairs):
    """Runs first() and second() alternately `pairs` times; returns the
    ratios second/first of each pair's times."""
    ratios = []
    for _ in range(pairs):
        a = first()
        b = second()
        ratios.append(b / a)
    return ratios


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def figure_line(label, ratios, bound, higher_is_better):
    """Prints the median, min and max of the pair ratios, the bound and
    whether the median meets it.  Returns True when met."""
    m = median(ratios)
    met = m >= bound if higher_is_better else m <= bound
    print("%-56s median %.3f  min %.3f  max %.3f  (%d pairs)  bound %s %.2f: %s"
          % (label, m, min(ratios), max(ratios), len(ratios), ">=" if higher_is_better else "<=", bound,
             "met" if met else "MISSED"), flush=True)
    return met
