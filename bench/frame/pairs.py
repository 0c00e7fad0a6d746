"""Alternated pairs: two commands run in turn, so load that comes and goes
on a shared machine weighs on both sides of a pair alike, and one figure
line per comparison with its median, min, max, bound and verdict."""
import benchlib as B


def alternated(first, second, pairs):
    """Runs first() and second() alternately `pairs` times; returns the
    ratios second/first of each pair's times."""
    ratios = []
    for _ in range(pairs):
        a = first()
        b = second()
        ratios.append(b / a)
    return ratios


def figure_line(label, ratios, bound, higher_is_better):
    """The figure of the pair ratios, printed and recorded for the closing
    table like every other benchmark's.  Returns True when met."""
    return B.figure(label, ratios, bound, higher=higher_is_better, detail="(%d pairs)" % len(ratios))
