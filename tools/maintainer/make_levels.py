#!/usr/bin/env python3
"""Writes the 25 shipped mazes, data/levels/lvl0.qlv .. lvl24.qlv.

Each maze comes from its own recipe (hand-drawn, serpentine, spiral, the
classic maze algorithms, rooms with doors, pillared halls, caves, rings), with
a fixed random seed, so running the script again writes the same files. The
numbers run from small and gentle to the largest the cell store holds.

Start and goal are the two ends of the longest shortest path the maze has
(found with two breadth-first searches), and the start faces the open
neighbour with the longest straight view.

    python3 tools/maintainer/make_levels.py [output folder] [--level-tool PATH]
        (default: data/levels, and build/game/quorvel-level of `make game`)

Whether the game holds each maze and reads it whole is the level tool's
answer (`quorvel-level check`), asked of every file written: the rules are
the game's own, and are not written again here.
"""

import os
import random
import subprocess
import sys
from collections import deque

WALL = "X"
FLOOR = "0"

# Direction (dx, dy) -> view angle: 0 toward +x, 90 toward row 0.
ANGLES = {(1, 0): 0, (0, -1): 90, (-1, 0): 180, (0, 1): 270}
STEPS = list(ANGLES)


class Grid:
    def __init__(self, width, height, fill=WALL):
        self.width = width
        self.height = height
        self.cells = [[fill] * width for _ in range(height)]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def open(self, x, y):
        return self.inside(x, y) and self.cells[y][x] != WALL

    def set(self, x, y, c=FLOOR):
        self.cells[y][x] = c

    def border(self):
        for x in range(self.width):
            self.cells[0][x] = WALL
            self.cells[self.height - 1][x] = WALL
        for y in range(self.height):
            self.cells[y][0] = WALL
            self.cells[y][self.width - 1] = WALL

    def floor_cells(self):
        return [(x, y) for y in range(self.height) for x in range(self.width) if self.open(x, y)]


def from_rows(rows):
    grid = Grid(len(rows[0]), len(rows))
    for y, row in enumerate(rows):
        assert len(row) == grid.width, row
        for x, c in enumerate(row):
            grid.cells[y][x] = WALL if c == "X" else FLOOR
    return grid


# --- Perfect mazes on the lattice of odd coordinates -------------------------

def lattice(width, height):
    return [(x, y) for y in range(1, height - 1, 2) for x in range(1, width - 1, 2)]


def lattice_neighbours(grid, x, y):
    for dx, dy in STEPS:
        nx, ny = x + 2 * dx, y + 2 * dy
        if 1 <= nx < grid.width - 1 and 1 <= ny < grid.height - 1:
            yield nx, ny


def carve_between(grid, a, b):
    grid.set(*a)
    grid.set(*b)
    grid.set((a[0] + b[0]) // 2, (a[1] + b[1]) // 2)


def backtracker(width, height, rng, straightness=0.0):
    """Depth-first maze: long winding corridors. straightness is the chance of
    going on in the same direction when that is possible."""
    grid = Grid(width, height)
    start = rng.choice(lattice(width, height))
    grid.set(*start)
    stack = [(start, None)]
    seen = {start}
    while stack:
        (x, y), last = stack[-1]
        options = [n for n in lattice_neighbours(grid, x, y) if n not in seen]
        if not options:
            stack.pop()
            continue
        ahead = None if last is None else (x + 2 * last[0], y + 2 * last[1])
        if ahead in options and rng.random() < straightness:
            n = ahead
        else:
            n = rng.choice(options)
        carve_between(grid, (x, y), n)
        seen.add(n)
        stack.append((n, ((n[0] - x) // 2, (n[1] - y) // 2)))
    return grid


def prim(width, height, rng):
    """Randomised Prim: many short branches and dead ends."""
    grid = Grid(width, height)
    start = rng.choice(lattice(width, height))
    grid.set(*start)
    seen = {start}
    frontier = [(start, n) for n in lattice_neighbours(grid, *start)]
    while frontier:
        a, b = frontier.pop(rng.randrange(len(frontier)))
        if b in seen:
            continue
        carve_between(grid, a, b)
        seen.add(b)
        frontier.extend((b, n) for n in lattice_neighbours(grid, *b) if n not in seen)
    return grid


def kruskal(width, height, rng):
    """Randomised Kruskal: an even texture of short corridors."""
    grid = Grid(width, height)
    nodes = lattice(width, height)
    parent = {n: n for n in nodes}

    def root(n):
        while parent[n] != n:
            parent[n] = parent[parent[n]]
            n = parent[n]
        return n

    edges = [(a, b) for a in nodes for b in lattice_neighbours(grid, *a) if a < b]
    rng.shuffle(edges)
    for a in nodes:
        grid.set(*a)
    for a, b in edges:
        ra, rb = root(a), root(b)
        if ra != rb:
            parent[ra] = rb
            carve_between(grid, a, b)
    return grid


def sidewinder(width, height, rng, run_bias=0.8):
    """Sidewinder: long east-west corridors with single links upward."""
    grid = Grid(width, height)
    for y in range(1, height - 1, 2):
        run = []
        for x in range(1, width - 1, 2):
            grid.set(x, y)
            run.append(x)
            at_east = x + 2 >= width - 1
            if y == 1:
                if not at_east:
                    grid.set(x + 1, y)
                continue
            if at_east or rng.random() > run_bias:
                up = rng.choice(run)
                grid.set(up, y - 1)
                run = []
            else:
                grid.set(x + 1, y)
    return grid


def recursive_division(width, height, rng):
    """Open field split by walls with one door each: room-like chambers."""
    grid = Grid(width, height, FLOOR)
    grid.border()

    def divide(x0, y0, x1, y1):  # interior bounds, inclusive, odd coordinates
        w, h = x1 - x0 + 1, y1 - y0 + 1
        if w < 3 or h < 3:
            return
        horizontal = h > w if h != w else rng.random() < 0.5
        if horizontal:
            wy = rng.randrange(y0 + 1, y1, 2)
            door = rng.randrange(x0, x1 + 1, 2)
            for x in range(x0, x1 + 1):
                if x != door:
                    grid.cells[wy][x] = WALL
            divide(x0, y0, x1, wy - 1)
            divide(x0, wy + 1, x1, y1)
        else:
            wx = rng.randrange(x0 + 1, x1, 2)
            door = rng.randrange(y0, y1 + 1, 2)
            for y in range(y0, y1 + 1):
                if y != door:
                    grid.cells[y][wx] = WALL
            divide(x0, y0, wx - 1, y1)
            divide(wx + 1, y0, x1, y1)

    divide(1, 1, width - 2, height - 2)
    return grid


# --- Changes made on top of a maze --------------------------------------------

def dead_ends(grid):
    ends = []
    for x, y in grid.floor_cells():
        if sum(grid.open(x + dx, y + dy) for dx, dy in STEPS) == 1:
            ends.append((x, y))
    return ends


def braid(grid, rng, fraction):
    """Opens a wall at that fraction of the dead ends, so paths loop back."""
    ends = dead_ends(grid)
    rng.shuffle(ends)
    for x, y in ends[: int(len(ends) * fraction)]:
        if sum(grid.open(x + dx, y + dy) for dx, dy in STEPS) != 1:
            continue  # already opened by an earlier one
        walls = []
        for dx, dy in STEPS:
            wx, wy = x + dx, y + dy
            bx, by = x + 2 * dx, y + 2 * dy
            if not grid.open(wx, wy) and 0 < bx < grid.width - 1 and 0 < by < grid.height - 1 \
                    and grid.open(bx, by):
                walls.append((wx, wy))
        if walls:
            grid.set(*rng.choice(walls))


def add_loops(grid, rng, count):
    """Opens count walls that stand between two corridors."""
    candidates = []
    for y in range(1, grid.height - 1):
        for x in range(1, grid.width - 1):
            if grid.open(x, y):
                continue
            if (grid.open(x - 1, y) and grid.open(x + 1, y) and not grid.open(x, y - 1)
                    and not grid.open(x, y + 1)) or \
               (grid.open(x, y - 1) and grid.open(x, y + 1) and not grid.open(x - 1, y)
                    and not grid.open(x + 1, y)):
                candidates.append((x, y))
    rng.shuffle(candidates)
    for x, y in candidates[:count]:
        grid.set(x, y)


def open_room(grid, x0, y0, w, h):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            grid.set(x, y)


# --- Other shapes ----------------------------------------------------------------

def serpentine(width, height, rng):
    """Full-width corridors one above the other, each joined to the next by
    a single gap somewhere along it: every fold is a search for the way on."""
    grid = Grid(width, height)
    rows = list(range(1, height - 1, 2))
    last = None
    for i, y in enumerate(rows):
        for x in range(1, width - 1):
            grid.set(x, y)
        if i + 1 < len(rows):
            choices = [x for x in range(1, width - 1) if last is None or abs(x - last) > width // 3]
            last = rng.choice(choices)
            grid.set(last, y + 1)
    return grid


def spiral(width, height, shortcuts, rng):
    """A square spiral corridor from the rim to the centre; shortcuts opens
    that many walls between neighbouring turns."""
    grid = Grid(width, height)
    nodes = set(lattice(width, height))
    x, y = 1, 1
    d = 0
    order = [(1, 0), (0, 1), (-1, 0), (0, -1)]
    seen = {(x, y)}
    grid.set(x, y)
    while True:
        moved = False
        for turn in range(2):
            dx, dy = order[(d + turn) % 4]
            n = (x + 2 * dx, y + 2 * dy)
            if n in nodes and n not in seen:
                carve_between(grid, (x, y), n)
                seen.add(n)
                x, y = n
                d = (d + turn) % 4
                moved = True
                break
        if not moved:
            break
    add_loops(grid, rng, shortcuts)
    return grid


def rooms_with_doors(width, height, room, rng, extra_doors):
    """Rooms of room x room cells in a grid, joined by one-cell doors along a
    random spanning tree, plus a few extra doors; some rooms get a pillar."""
    grid = Grid(width, height)
    step = room + 1
    cols = (width - 1) // step
    rows = (height - 1) // step
    for j in range(rows):
        for i in range(cols):
            open_room(grid, 1 + i * step, 1 + j * step, room, room)
            if room >= 3 and rng.random() < 0.4:
                grid.cells[1 + j * step + room // 2][1 + i * step + room // 2] = WALL
    doors = []
    for j in range(rows):
        for i in range(cols):
            if i + 1 < cols:
                doors.append(((i, j), (i + 1, j)))
            if j + 1 < rows:
                doors.append(((i, j), (i, j + 1)))
    rng.shuffle(doors)
    parent = {(i, j): (i, j) for j in range(rows) for i in range(cols)}

    def root(n):
        while parent[n] != n:
            n = parent[n]
        return n

    unused = []
    for a, b in doors:
        ra, rb = root(a), root(b)
        if ra == rb:
            unused.append((a, b))
            continue
        parent[ra] = rb
        make_door(grid, a, b, step, room, rng)
    for a, b in unused[:extra_doors]:
        make_door(grid, a, b, step, room, rng)
    return grid


def make_door(grid, a, b, step, room, rng):
    (i, j), (k, l) = a, b
    offset = rng.randrange(room)
    if k != i:  # side by side: a door in the wall column between them
        grid.set(1 + k * step - 1, 1 + j * step + offset)
    else:
        grid.set(1 + i * step + offset, 1 + l * step - 1)


def pillared_hall(width, height, rng, spacing, vertical, horizontal):
    """An open hall with pillars on a regular grid, crossed by long partition
    walls that each leave one or two gaps."""
    grid = Grid(width, height, FLOOR)
    grid.border()
    for y in range(2, height - 2, spacing):
        for x in range(2, width - 2, spacing):
            grid.cells[y][x] = WALL
    gaps = []
    for i in range(vertical):
        x = (i + 1) * width // (vertical + 1)
        for y in range(1, height - 1):
            grid.cells[y][x] = WALL
        gaps += [(x, rng.randrange(1, height - 1), 1, 0) for _ in range(rng.choice([1, 2]))]
    for i in range(horizontal):
        y = (i + 1) * height // (horizontal + 1)
        for x in range(1, width - 1):
            grid.cells[y][x] = WALL
        gaps += [(rng.randrange(1, width - 1), y, 0, 1) for _ in range(rng.choice([1, 2]))]
    # Each gap and the cells on both sides of it are floor, so no pillar
    # stands in a doorway.
    for x, y, dx, dy in gaps:
        for k in (-1, 0, 1):
            grid.set(x + k * dx, y + k * dy)
    grid.border()
    connect_regions(grid, rng)
    return grid


def cave(width, height, rng, fill=0.45, rounds=4):
    """Cellular-automaton caverns: irregular open chambers and passages."""
    grid = Grid(width, height)
    for y in range(1, height - 1):
        for x in range(1, width - 1):
            grid.cells[y][x] = WALL if rng.random() < fill else FLOOR
    for _ in range(rounds):
        walls = [[0] * width for _ in range(height)]
        for y in range(1, height - 1):
            for x in range(1, width - 1):
                walls[y][x] = sum(not grid.open(x + i, y + j) for i in (-1, 0, 1) for j in (-1, 0, 1))
        for y in range(1, height - 1):
            for x in range(1, width - 1):
                grid.cells[y][x] = WALL if walls[y][x] >= 5 else FLOOR
    grid.border()
    return grid


def rings(width, height, rng):
    """Concentric square rings, each with one gate inward; one block across
    each corridor between rings turns it into an arc, so the way to the next
    gate may be the long way round."""
    grid = Grid(width, height, FLOOR)
    grid.border()
    corridors = []
    k = 0
    while True:
        k += 1
        x0, y0, x1, y1 = 2 * k, 2 * k, width - 1 - 2 * k, height - 1 - 2 * k
        if x1 - x0 < 4 or y1 - y0 < 4:
            break
        ring = square(x0, y0, x1, y1)
        for x, y in ring:
            grid.cells[y][x] = WALL
        gx, gy = rng.choice([p for p in ring if p[0] not in (x0, x1) or p[1] not in (y0, y1)])
        grid.set(gx, gy)
        corridors.append(square(x0 - 1, y0 - 1, x1 + 1, y1 + 1))
    for corridor in corridors:
        best, best_length = None, -1
        for bx, by in rng.sample(corridor, 12):
            grid.cells[by][bx] = WALL
            if connected(grid):
                length = far_pair(grid, rng)[2]
                if length > best_length:
                    best, best_length = (bx, by), length
            grid.set(bx, by)
        if best is not None:
            grid.cells[best[1]][best[0]] = WALL
    return grid


def square(x0, y0, x1, y1):
    """The cells on the outline of a rectangle, going round it once."""
    return [(x, y0) for x in range(x0, x1 + 1)] + [(x1, y) for y in range(y0 + 1, y1 + 1)] + \
           [(x, y1) for x in range(x1 - 1, x0 - 1, -1)] + [(x0, y) for y in range(y1 - 1, y0, -1)]


def connected(grid):
    cells = grid.floor_cells()
    return len(distances(grid, cells[0])) == len(cells)


def connect_regions(grid, rng):
    """Opens walls between separate regions until the floor is one region."""
    while True:
        region = {}
        for number, cell in enumerate(c for c in grid.floor_cells()):
            if cell not in region:
                for n in distances(grid, cell):
                    region[n] = number
        if len(set(region.values())) <= 1:
            return
        doors = []
        for y in range(1, grid.height - 1):
            for x in range(1, grid.width - 1):
                if grid.open(x, y):
                    continue
                for dx, dy in ((1, 0), (0, 1)):
                    a, b = (x - dx, y - dy), (x + dx, y + dy)
                    if a in region and b in region and region[a] != region[b]:
                        doors.append((x, y))
        grid.set(*rng.choice(doors))


# --- Start, goal and the file ---------------------------------------------------

def distances(grid, source):
    dist = {source: 0}
    queue = deque([source])
    while queue:
        x, y = queue.popleft()
        for dx, dy in STEPS:
            n = (x + dx, y + dy)
            if n not in dist and grid.open(*n):
                dist[n] = dist[(x, y)] + 1
                queue.append(n)
    return dist


def keep_largest_region(grid):
    left = set(grid.floor_cells())
    best = set()
    while left:
        region = set(distances(grid, next(iter(left))))
        left -= region
        if len(region) > len(best):
            best = region
    for x, y in grid.floor_cells():
        if (x, y) not in best:
            grid.cells[y][x] = WALL


def far_pair(grid, rng):
    """The two ends of a longest shortest path (two sweeps of BFS)."""
    first = rng.choice(grid.floor_cells())
    d = distances(grid, first)
    a = max(sorted(d), key=lambda n: d[n])
    d = distances(grid, a)
    b = max(sorted(d), key=lambda n: d[n])
    return a, b, d[b]


def start_angle(grid, x, y):
    best, best_run = 0, -1
    for (dx, dy), angle in ANGLES.items():
        run = 0
        while grid.open(x + (run + 1) * dx, y + (run + 1) * dy):
            run += 1
        if run > best_run:
            best, best_run = angle, run
    return best


def write_level(path, grid, start, goal, angle):
    w, h = grid.width, grid.height
    lines = [str(w), str(h), str(angle), str(start[0] + 1), str(start[1] + 1),
             str(goal[0] + 1), str(goal[1] + 1)]
    rows = []
    for y in range(h):
        row = list(grid.cells[y])
        rows.append("".join(row))
    # Mark start and goal for the author's eye; every floor letter plays the same.
    r = list(rows[start[1]]); r[start[0]] = "o"; rows[start[1]] = "".join(r)
    r = list(rows[goal[1]]); r[goal[0]] = "O"; rows[goal[1]] = "".join(r)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines + rows) + "\n")


# --- The 25 levels ----------------------------------------------------------------

FIRST_STEPS = [
    "XXXXXXX",
    "X00000X",
    "XXXXX0X",
    "X00000X",
    "X0XXXXX",
    "X00000X",
    "XXXXXXX",
]

CROSSROADS = [
    "XXXXXXXXX",
    "X000X000X",
    "X0X0X0X0X",
    "X0X000X0X",
    "X0XXXXX0X",
    "X000X000X",
    "XXX0X0XXX",
    "X000X000X",
    "XXXXXXXXX",
]

COLONNADE = [
    "XXXXXXXXXXXXX",
    "X00000000000X",
    "X0X0X0X0X0X0X",
    "X00000000000X",
    "XXXXXXXXXX00X",
    "X00000000000X",
    "X0X0X0X0X0XXX",
    "X00000000000X",
    "XX0XXXXXXXXXX",
    "X000X0000000X",
    "X0X000XXXXX0X",
    "X00000X00000X",
    "XXXXXXXXXXXXX",
]


def recipes():
    """(name, size note, function of rng giving a grid) in level order."""
    return [
        ("first steps", lambda r: from_rows(FIRST_STEPS)),
        ("crossroads", lambda r: from_rows(CROSSROADS)),
        ("colonnade", lambda r: from_rows(COLONNADE)),
        ("switchbacks", lambda r: serpentine(15, 11, r)),
        ("snail", lambda r: spiral(15, 15, 0, r)),
        ("first maze", lambda r: backtracker(13, 13, r, 0.3)),
        ("nine rooms", lambda r: rooms_with_doors(16, 16, 4, r, 2)),
        ("braid", lambda r: braid_of(backtracker(17, 17, r), r, 1.0)),
        ("pillar hall", lambda r: pillared_hall(21, 17, r, 3, 1, 1)),
        ("thicket", lambda r: prim(19, 19, r)),
        ("long halls", lambda r: sidewinder(41, 19, r, 0.85)),
        ("leaky snail", lambda r: spiral(23, 23, 5, r)),
        ("loops", lambda r: loops_of(backtracker(23, 23, r, 0.2), r, 14)),
        ("quarters", lambda r: rooms_with_doors(26, 26, 4, r, 5)),
        ("caverns", lambda r: cave_level(31, 27, r)),
        ("lattice", lambda r: kruskal(27, 27, r)),
        ("chambers", lambda r: recursive_division(31, 31, r)),
        ("rings", lambda r: rings(31, 31, r)),
        ("tangle", lambda r: braid_of(prim(31, 31, r), r, 0.7)),
        ("great hall", lambda r: great_hall(37, 31, r)),
        ("the long way", lambda r: backtracker(61, 29, r, 0.6)),
        ("wings", lambda r: rooms_and_maze(37, 37, r)),
        ("labyrinth", lambda r: loops_of(backtracker(41, 41, r, 0.1), r, 40)),
        ("hedges", lambda r: braid_of(kruskal(43, 43, r), r, 0.3)),
        ("deep end", lambda r: backtracker(43, 43, r, 0.0)),
    ]


def braid_of(grid, rng, fraction):
    braid(grid, rng, fraction)
    return grid


def loops_of(grid, rng, count):
    add_loops(grid, rng, count)
    return grid


def cave_level(width, height, rng):
    grid = cave(width, height, rng)
    keep_largest_region(grid)
    return grid


def great_hall(width, height, rng):
    """Pillared hall with a walled maze quarter in one corner."""
    grid = pillared_hall(width, height, rng, 4, 2, 1)
    maze = backtracker(15, 13, rng, 0.3)
    x0, y0 = width - 15, height - 13
    for y in range(13):
        for x in range(15):
            grid.cells[y0 + y][x0 + x] = maze.cells[y][x]
    # Doors from the hall into the maze quarter.
    for x, y in [(x0, y0 + 1 + 2 * rng.randrange(6)), (x0 + 1 + 2 * rng.randrange(7), y0)]:
        grid.set(x, y)
    grid.border()
    keep_largest_region(grid)
    # The goal lies in the maze quarter.
    return grid, lambda x, y: x > x0 and y > y0


def rooms_and_maze(width, height, rng):
    """A maze with rooms cut into it, the rooms joined to the corridors."""
    grid = backtracker(width, height, rng, 0.3)
    for _ in range(7):
        w = rng.choice([3, 5])
        h = rng.choice([3, 5])
        x = 1 + 2 * rng.randrange((width - 1 - w) // 2)
        y = 1 + 2 * rng.randrange((height - 1 - h) // 2)
        open_room(grid, x, y, w, h)
        if w == 5 and h == 5:
            grid.cells[y + 2][x + 2] = WALL
    add_loops(grid, rng, 6)
    return grid


def check_level(tool, path):
    """Stops with the level tool's findings unless the level checks clean."""
    run = subprocess.run([tool, "check", path], capture_output=True, text=True)
    if run.returncode != 0 or " ok (" not in run.stdout:
        sys.exit("make_levels: %s does not check clean:\n%s%s" % (path, run.stdout, run.stderr))


def arguments():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out = os.path.join(root, "data", "levels")
    tool = os.path.join(root, "build", "game", "quorvel-level")
    args = sys.argv[1:]
    while args:
        arg = args.pop(0)
        if arg == "--level-tool" and args:
            tool = args.pop(0)
        elif not arg.startswith("-"):
            out = arg
        else:
            sys.exit("usage: make_levels.py [output folder] [--level-tool PATH]")
    if not os.access(tool, os.X_OK):
        sys.exit("make_levels: no level tool at %s (build it with `make game`, or give --level-tool PATH)" % tool)
    return out, tool


def main():
    out, tool = arguments()
    os.makedirs(out, exist_ok=True)
    for number, (name, make) in enumerate(recipes()):
        rng = random.Random(1000 + number)
        made = make(rng)
        grid, goal_area = made if isinstance(made, tuple) else (made, None)
        grid.border()
        before = len(grid.floor_cells())
        keep_largest_region(grid)
        cut = before - len(grid.floor_cells())
        start, goal, length = far_pair(grid, rng)
        if goal_area is not None:
            d = distances(grid, start)
            goal = max(sorted(c for c in d if goal_area(*c)), key=lambda c: d[c])
            d = distances(grid, goal)
            start = max(sorted(d), key=lambda c: d[c])
            length = d[start]
        angle = start_angle(grid, *start)
        path = os.path.join(out, "lvl%d.qlv" % number)
        write_level(path, grid, start, goal, angle)
        check_level(tool, path)
        print("%-6s %-13s %2d x %-2d path %3d floor %4d cut %d" % (
            "lvl%d" % number, name, grid.width, grid.height, length, before - cut, cut))


if __name__ == "__main__":
    main()
