// The level editor page: a grid to draw on, the game's own checks and the
// game's own frame of play, both from the game's code compiled to wasm.
'use strict';

const HEADER_LINES = 7;     // the editor writes one header value per line
const EDITOR_LEVEL_KEY = 'quorvel-editor-level';
const HISTORY_STEPS = 200;  // edits kept for Undo; the oldest go first
const HISTORY_KEY = 'quorvel-editor-history';
// The game's numbers, from the module (editor_api.h), set by Start: world
// units per cell, the most of a file the editor reads (as the level tool),
// what the module takes at once, and the key under which the game's page
// finds the level to play.
let CELL_SIZE = 0;
let MAX_FILE_BYTES = 0;
let EDITOR_MAX_BYTES = 0;
let PLAY_LEVEL_KEY = '';

// The largest height the game holds and reads whole for a width: the game's
// cell store and its whole-read rule, both from the module.
function MaxHeight(width) {
    return Math.min(editor.api.maxReadHeight(width), editor.api.maxStoreHeight(width));
}

function SizeProblem(width, height) {
    if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1) {
        return 'width and height must be whole numbers of 1 or more';
    }
    if (height > editor.api.maxStoreHeight(width)) {
        return `width x (height + 3) = ${width * (height + 3)} is more than the ${editor.api.storeCells} cells ` +
            'the game holds';
    }
    if (height > editor.api.maxReadHeight(width)) {
        return `a level ${width} wide is read whole only up to ${editor.api.maxReadHeight(width)} rows`;
    }
    return '';
}

const editor = {
    width: 9,
    height: 9,
    walls: [],                      // walls[row][column], true for a wall
    start: {column: 2, row: 2, angle: 0},
    goal: {column: 8, row: 8},
    cursor: {column: 1, row: 1},
    view: null,                     // {x, y, angle}; null: from the start
    marked: new Set(),              // cells a finding points at, "column,row"
    tool: 'wall',
    painting: null,                 // while dragging: true paints walls, false floor
    api: null,
    opened: [],                     // check findings of the file last opened, as it stood
    openedName: '',
    wallColour: 'rgb(108,0,2)',     // the game's first wall colour, as the preview draws it
    undo: [],                       // levels as they stood before each edit, oldest first
    redo: [],                       // levels undone, the last undone last
    stroke: null,                   // while dragging: the level as it stood before the drag
    zoom: null,                     // on a small touch screen: CSS px per cell; null: the fit
};

// --- the level as a file -------------------------------------------------

function BlankLevel(width, height) {
    const walls = [];
    for (let row = 1; row <= height; ++row) {
        const line = [];
        for (let column = 1; column <= width; ++column) {
            line.push(row === 1 || row === height || column === 1 || column === width);
        }
        walls.push(line);
    }
    return walls;
}

function IsWall(column, row) {
    return editor.walls[row - 1][column - 1];
}

function LevelText() {
    const {width, height, start, goal} = editor;
    let text = `${width}\n${height}\n${start.angle}\n${start.column}\n${start.row}\n${goal.column}\n${goal.row}\n`;
    for (let row = 1; row <= height; ++row) {
        let line = '';
        for (let column = 1; column <= width; ++column) {
            if (IsWall(column, row)) line += 'X';
            else if (column === goal.column && row === goal.row) line += 'O';
            else if (column === start.column && row === start.row) line += 'o';
            else line += '0';
        }
        text += line + '\n';
    }
    return text;
}

function CellOf(worldUnits) {
    return Math.floor((worldUnits + CELL_SIZE / 2) / CELL_SIZE);
}

function Clamp(value, low, high) {
    return Math.max(low, Math.min(high, value));
}

// Takes the level as the game loads it: what the game does with the file is
// what the grid shows. Returns {loaded: the check report}, or {refused: it}
// when the game refuses the file (the grid then stays as it was).
function LoadText(text) {
    return LoadReport(JSON.parse(editor.api.check(text)));
}

function LoadReport(report) {
    if (report.refused) return {refused: report};
    const {width, height} = report;
    const walls = [];
    for (let row = 0; row < height; ++row) {
        const line = [];
        for (let column = 0; column < width; ++column) line.push(report.cells[row * width + column] === 'X');
        walls.push(line);
    }
    editor.width = width;
    editor.height = height;
    editor.walls = walls;
    editor.start = {
        column: Clamp(CellOf(report.start[0]), 1, width),
        row: Clamp(CellOf(report.start[1]), 1, height),
        angle: report.start[2],
    };
    editor.goal = {column: Clamp(CellOf(report.goal[0]), 1, width), row: Clamp(CellOf(report.goal[1]), 1, height)};
    editor.cursor = {column: Clamp(editor.cursor.column, 1, width), row: Clamp(editor.cursor.row, 1, height)};
    editor.view = null;
    return {loaded: report};
}

// --- checks --------------------------------------------------------------

// The cell a finding of the editor's own file points at: body lines are rows,
// header lines 4-5 the start and 6-7 the goal; a message without a place may
// still name "column C, row R".
function CellsOfFinding(finding) {
    const cells = [];
    if (finding.line > HEADER_LINES) {
        cells.push([finding.column, finding.line - HEADER_LINES]);
    } else if (finding.line >= 4 && finding.line <= 5) {
        cells.push([editor.start.column, editor.start.row]);
    } else if (finding.line >= 6) {
        cells.push([editor.goal.column, editor.goal.row]);
    }
    const named = /column (\d+), row (\d+)/.exec(finding.message);
    if (named) cells.push([Number(named[1]), Number(named[2])]);
    return cells;
}

function ShowChecks(report) {
    editor.marked.clear();
    const list = document.getElementById('findings');
    list.replaceChildren();
    for (const finding of report.findings) {
        const item = document.createElement('li');
        item.className = finding.severity;
        const where = CellsOfFinding(finding).filter(([c, r]) => c >= 1 && r >= 1 && c <= editor.width && r <= editor.height);
        for (const [column, row] of where) editor.marked.add(`${column},${row}`);
        const place = where.length > 0 ? ` (column ${where[0][0]}, row ${where[0][1]})` : '';
        item.textContent = `${finding.severity}${place}: ${finding.message}`;
        if (where.length > 0) {
            item.tabIndex = 0;
            item.addEventListener('click', () => {
                editor.cursor = {column: where[0][0], row: where[0][1]};
                DrawGrid();
            });
        }
        list.append(item);
    }
    const summary = document.getElementById('summary');
    summary.textContent = report.errors > 0 ? `${report.errors} error(s), ${report.warnings} warning(s)`
        : report.steps >= 0 ? `ok: ${editor.width} x ${editor.height}, goal reachable in ${report.steps} steps` +
          (report.warnings > 0 ? `, ${report.warnings} warning(s)` : '')
        : summary.textContent;
    summary.className = report.errors > 0 ? 'error' : report.warnings > 0 ? 'warning' : 'ok';
}

// --- drawing -------------------------------------------------------------

// A small touch screen (as editor.css has it): the grid zoomed by two fingers.
const TOUCH_LAYOUT = '(pointer: coarse) and (max-width: 700px), (pointer: coarse) and (max-height: 500px)';
const TOUCH_CELL_MIN = 24;   // CSS px: the least a cell measures under a finger
const TOUCH_CELL_MAX = 96;
const CANVAS_MAX = 16384;    // px along either side of the grid's canvas

function CellPixels() {
    const area = document.getElementById('maze');
    if (window.matchMedia(TOUCH_LAYOUT).matches) {
        const largest = Math.max(TOUCH_CELL_MIN, Math.min(TOUCH_CELL_MAX,
            Math.floor(CANVAS_MAX / Math.max(editor.width, editor.height))));
        const fit = Math.floor(Math.min(area.clientWidth / editor.width, area.clientHeight / editor.height));
        return Clamp(editor.zoom ?? Math.min(fit, 64), TOUCH_CELL_MIN, largest);
    }
    const room = Math.max(area.clientWidth - 8, 120);
    // On a narrow window the preview is under the grid: room is kept for it.
    const under = window.matchMedia('(max-width: 700px)').matches
        ? document.querySelector('#side figure').getBoundingClientRect().height + 12 : 0;
    const tall = Math.max(window.innerHeight - 120 - under, 160);
    return Clamp(Math.floor(Math.min(room / editor.width, tall / editor.height)), 4, 64);
}

function DrawGrid() {
    const canvas = document.getElementById('grid');
    const size = CellPixels();
    canvas.width = editor.width * size;
    canvas.height = editor.height * size;
    const g = canvas.getContext('2d');
    for (let row = 1; row <= editor.height; ++row) {
        for (let column = 1; column <= editor.width; ++column) {
            g.fillStyle = IsWall(column, row) ? editor.wallColour : 'rgb(48,48,48)';
            g.fillRect((column - 1) * size, (row - 1) * size, size, size);
        }
    }
    g.strokeStyle = 'rgba(255,255,255,0.12)';
    g.lineWidth = 1;
    for (let i = 0; i <= editor.width; ++i) g.strokeRect(i * size, 0, 0, canvas.height);
    for (let i = 0; i <= editor.height; ++i) g.strokeRect(0, i * size, canvas.width, 0);
    const centre = (cell) => (cell - 0.5) * size;
    g.fillStyle = 'rgb(40,200,60)';
    g.fillRect((editor.goal.column - 1) * size + 2, (editor.goal.row - 1) * size + 2, size - 4, size - 4);
    const sx = centre(editor.start.column), sy = centre(editor.start.row);
    const a = editor.start.angle * Math.PI / 180;
    g.fillStyle = 'rgb(250,220,40)';
    g.beginPath();
    g.arc(sx, sy, size * 0.25, 0, 2 * Math.PI);
    g.fill();
    g.strokeStyle = 'rgb(250,220,40)';
    g.lineWidth = Math.max(1, size / 8);
    g.beginPath();
    g.moveTo(sx, sy);
    g.lineTo(sx + Math.cos(a) * size * 0.5, sy - Math.sin(a) * size * 0.5);
    g.stroke();
    g.lineWidth = Math.max(2, size / 10);
    g.strokeStyle = 'rgb(255,140,0)';
    for (const key of editor.marked) {
        const [column, row] = key.split(',').map(Number);
        g.strokeRect((column - 1) * size + 1, (row - 1) * size + 1, size - 2, size - 2);
    }
    if (editor.view !== null) {
        g.fillStyle = 'rgb(120,180,255)';
        g.beginPath();
        g.arc(editor.view.x / CELL_SIZE * size, editor.view.y / CELL_SIZE * size, size * 0.18, 0, 2 * Math.PI);
        g.fill();
    }
    g.strokeStyle = 'white';
    g.lineWidth = 2;
    g.strokeRect((editor.cursor.column - 1) * size + 1, (editor.cursor.row - 1) * size + 1, size - 2, size - 2);
    document.getElementById('cursor-note').textContent =
        `cursor: column ${editor.cursor.column}, row ${editor.cursor.row}`;
}

function ViewPoint() {
    if (editor.view !== null) return editor.view;
    return {x: CELL_SIZE * editor.start.column - CELL_SIZE / 2, y: CELL_SIZE * editor.start.row - CELL_SIZE / 2,
            angle: editor.start.angle};
}

function DrawPreview() {
    const view = ViewPoint();
    const stats = document.getElementById('stats').checked ? 1 : 0;
    const compass = document.getElementById('compass').checked ? 1 : 0;
    const address = editor.api.render(view.x, view.y, view.angle, stats, compass);
    const canvas = document.getElementById('preview');
    const g = canvas.getContext('2d');
    if (address === 0) {
        g.fillStyle = 'black';
        g.fillRect(0, 0, canvas.width, canvas.height);
        return;
    }
    const pixels = new Uint8ClampedArray(editor.api.memory().buffer, address, 320 * 240 * 4).slice();
    g.putImageData(new ImageData(pixels, 320, 240), 0, 0);
    document.getElementById('view-angle').value = view.angle;
    document.getElementById('view-note').textContent = editor.view === null ? 'from the start'
        : `from column ${CellOf(view.x)}, row ${CellOf(view.y)}`;
}

// Everything after a change: check the file the editor would write, show the
// findings, draw the grid and the game's frame.
function Refresh() {
    const text = LevelText();
    const report = JSON.parse(editor.api.check(text));
    ShowChecks(report);
    DrawGrid();
    DrawPreview();
    document.getElementById('width').value = editor.width;
    document.getElementById('height').value = editor.height;
    document.getElementById('size-note').textContent =
        `up to ${MaxHeight(editor.width)} rows at this width`;
    document.getElementById('start-angle').value = editor.start.angle;
    const heightInput = document.getElementById('height');
    heightInput.max = MaxHeight(Number(document.getElementById('width').value) || editor.width);
    ShowTraps();
    try {
        sessionStorage.setItem(EDITOR_LEVEL_KEY, text);
    } catch (e) {
        // A private window may refuse storage; the editor works without it.
    }
}

function Status(text) {
    document.getElementById('status').textContent = text;
}

// --- undo and redo -------------------------------------------------------

// The level and what the editor knows of the file it came from; the view and
// the cursor are where the author is looking, not part of an edit.
function Snapshot() {
    return {
        width: editor.width,
        height: editor.height,
        walls: editor.walls.map((line) => line.slice()),
        start: {...editor.start},
        goal: {...editor.goal},
        opened: editor.opened,
        openedName: editor.openedName,
        fileName: document.getElementById('file-name').value,
    };
}

function SameLevel(a, b) {
    const level = (s) => JSON.stringify([s.width, s.height, s.walls, s.start, s.goal, s.openedName]);
    return level(a) === level(b);
}

function Restore(snapshot) {
    Object.assign(editor, {
        width: snapshot.width,
        height: snapshot.height,
        walls: snapshot.walls.map((line) => line.slice()),
        start: {...snapshot.start},
        goal: {...snapshot.goal},
        opened: snapshot.opened,
        openedName: snapshot.openedName,
    });
    document.getElementById('file-name').value = snapshot.fileName;
    editor.cursor = {column: Clamp(editor.cursor.column, 1, editor.width), row: Clamp(editor.cursor.row, 1, editor.height)};
    if (editor.view !== null && (CellOf(editor.view.x) > editor.width || CellOf(editor.view.y) > editor.height)) {
        editor.view = null;
    }
}

// Keeps the level as it stood before an edit, when the edit changed it.
function Record(before) {
    if (SameLevel(before, Snapshot())) return;
    editor.undo.push(before);
    if (editor.undo.length > HISTORY_STEPS) editor.undo.shift();
    editor.redo = [];
    ShowHistory();
}

// Runs an edit as one step of the history.
function Edit(change) {
    const before = Snapshot();
    change();
    Record(before);
}

function EndStroke() {
    if (editor.stroke === null) return;
    const before = editor.stroke;
    editor.stroke = null;
    editor.painting = null;
    Record(before);
}

function StepHistory(from, to, name) {
    EndStroke();
    if (from.length === 0) {
        Status(`Nothing to ${name.toLowerCase()}.`);
        return;
    }
    to.push(Snapshot());
    Restore(from.pop());
    Status(`${name} (${editor.undo.length} to undo, ${editor.redo.length} to redo).`);
    ShowHistory();
    Refresh();
}

function Undo() {
    StepHistory(editor.undo, editor.redo, 'Undo');
}

function Redo() {
    StepHistory(editor.redo, editor.undo, 'Redo');
}

function ShowHistory() {
    document.getElementById('undo').disabled = editor.undo.length === 0;
    document.getElementById('redo').disabled = editor.redo.length === 0;
}

// --- editing -------------------------------------------------------------

function ApplyTool(column, row, dragging) {
    const here = {column, row};
    switch (editor.tool) {
        case 'wall':
        case 'floor': {
            if (!dragging) editor.painting = editor.tool === 'wall';
            editor.walls[row - 1][column - 1] = editor.painting;
            break;
        }
        case 'start':
            editor.start = {...here, angle: editor.start.angle};
            editor.walls[row - 1][column - 1] = false;
            editor.view = null;
            break;
        case 'goal':
            editor.goal = here;
            editor.walls[row - 1][column - 1] = false;
            break;
        case 'look':
            editor.view = {x: CELL_SIZE * column - CELL_SIZE / 2, y: CELL_SIZE * row - CELL_SIZE / 2,
                           angle: ViewPoint().angle};
            break;
    }
    editor.cursor = here;
    Refresh();
}

function CellAt(event) {
    const canvas = document.getElementById('grid');
    const box = canvas.getBoundingClientRect();
    const size = canvas.width / editor.width;
    const column = Math.floor((event.clientX - box.left) * (canvas.width / box.width) / size) + 1;
    const row = Math.floor((event.clientY - box.top) * (canvas.height / box.height) / size) + 1;
    if (column < 1 || row < 1 || column > editor.width || row > editor.height) return null;
    return {column, row};
}

function SetTool(tool) {
    editor.tool = tool;
    for (const input of document.querySelectorAll('input[name=tool]')) input.checked = input.value === tool;
    for (const button of document.querySelectorAll('#touch-tools [data-tool]')) {
        button.setAttribute('aria-pressed', String(button.dataset.tool === tool));
    }
}

// --- two fingers on the grid ----------------------------------------------

// The fingers on the grid, and the pinch they make when there are two: the
// grid's point under their middle stays under it as they move apart, closer
// or along.
const fingers = new Map();
let pinch = null;

function FingerMiddle() {
    const [a, b] = [...fingers.values()];
    return {x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y))};
}

function StartPinch() {
    // The first finger's stroke was the start of a pinch, not an edit.
    if (editor.stroke !== null) {
        Restore(editor.stroke);
        editor.stroke = null;
        editor.painting = null;
        Refresh();
    }
    const grid = document.getElementById('grid');
    const box = grid.getBoundingClientRect();
    const middle = FingerMiddle();
    const size = CellPixels();
    pinch = {distance: middle.distance, size, x: (middle.x - box.left) / size, y: (middle.y - box.top) / size};
}

function MovePinch() {
    const area = document.getElementById('maze');
    const grid = document.getElementById('grid');
    const middle = FingerMiddle();
    editor.zoom = Math.round(pinch.size * middle.distance / pinch.distance);
    const size = CellPixels();
    editor.zoom = size;
    DrawGrid();
    const box = area.getBoundingClientRect();
    area.scrollLeft = grid.offsetLeft + pinch.x * size - (middle.x - box.left);
    area.scrollTop = grid.offsetTop + pinch.y * size - (middle.y - box.top);
}

function Resize(width, height) {
    const problem = SizeProblem(width, height);
    if (problem !== '') {
        Status(`Size not changed: ${problem}.`);
        return false;
    }
    // Cells kept where both sizes have them; new cells are walls, and so is
    // a last row or column that was inside before, so the border stays closed.
    const walls = [];
    for (let row = 1; row <= height; ++row) {
        const line = [];
        for (let column = 1; column <= width; ++column) {
            const kept = row <= editor.height && column <= editor.width;
            const newEdge = (column === width && width < editor.width) || (row === height && height < editor.height);
            line.push(kept && !newEdge ? IsWall(column, row) : true);
        }
        walls.push(line);
    }
    editor.walls = walls;
    editor.width = width;
    editor.height = height;
    editor.start.column = Math.min(editor.start.column, width);
    editor.start.row = Math.min(editor.start.row, height);
    editor.goal.column = Math.min(editor.goal.column, width);
    editor.goal.row = Math.min(editor.goal.row, height);
    editor.cursor = {column: Math.min(editor.cursor.column, width), row: Math.min(editor.cursor.row, height)};
    editor.view = null;
    Status(`Size ${width} x ${height}.`);
    return true;
}

// Which of the format's traps a check finding of an opened file is about.
function TrapOf(finding) {
    if (/reads only/.test(finding.message)) return 'length';
    if (/CR LF/.test(finding.message)) return 'line-ends';
    if (/does not end with a line end/.test(finding.message)) return 'end';
    return null;
}

// What each trap means for the level as it stands, and, when the file last
// opened fell into it, where.
function ShowTraps() {
    const {width, height} = editor;
    const reads = width * (height + 2);
    const texts = {
        'length': `The game reads exactly width × (height + 2) = ${reads} characters after the header, line ends ` +
            `included. A row and its line end cost ${width + 1}, so these ${height} rows take ${height * (width + 1)} ` +
            `and every cell is read. The editor keeps the height within ${MaxHeight(width)} rows at this width, ` +
            'past which cells would go unread and keep what an earlier level left there.',
        'line-ends': 'CR LF line ends cost one read more a row: a level is then read whole only up to width + 1 = ' +
            `${editor.api.maxReadHeight(width, true)} rows. The editor writes LF line ends only.`,
        'end': 'Reads past the end of the file repeat the last character read: without a final line end, copies ' +
            'of the last cell fill the cells that follow, in the rows below the maze. The editor ends the file ' +
            'with a line end, which stores nothing.',
    };
    for (const dd of document.querySelectorAll('#traps dd')) {
        const trap = dd.dataset.trap;
        const hit = editor.opened.filter((f) => TrapOf(f) === trap);
        dd.textContent = texts[trap] + hit.map((f) => ` The file you opened fell into this` +
            (f.line > 0 ? ` at line ${f.line}` : '') + `: ${f.message}.`).join('');
        for (const item of document.querySelectorAll(`#traps [data-trap=${trap}]`)) {
            item.classList.toggle('hit', hit.length > 0);
        }
    }
    const list = document.getElementById('opened-findings');
    list.replaceChildren(...editor.opened.map((f) => {
        const item = document.createElement('li');
        item.className = f.severity;
        item.textContent = `${editor.openedName}${f.line > 0 ? `:${f.line}:${f.column}` : ''}: ${f.severity}: ${f.message}`;
        return item;
    }));
    document.getElementById('opened-title').hidden = editor.opened.length === 0;
}

// Opens a file's check report as the level, named name; what says where it
// came from ("ring.qlv", "the link's level").
function OpenReport(report, name, what) {
    const result = LoadReport(report);
    if (result.refused) {
        Status(`${what}: the game refuses this file: ${result.refused.findings.map((f) => f.message).join('; ') ||
            result.refused.summary}`);
        // The findings listed were another file's: they go.
        editor.opened = [];
        editor.openedName = '';
        ShowTraps();
        return;
    }
    document.getElementById('file-name').value = name;
    // What the game made of the file as it stood; the grid shows what it loaded.
    editor.opened = result.loaded.findings;
    editor.openedName = name;
    Status(editor.opened.length === 0 ? `Opened ${what}.`
        : `Opened ${what} as the game loads it; what the check found in the file as it stood is listed below.`);
    Refresh();
}

// A file from the author's disk: its bytes as they are (a binary file's
// first byte is named as it is), and no more of them than the level tool
// reads, whatever the file's size.
function OpenFile(file) {
    file.slice(0, MAX_FILE_BYTES + 1).arrayBuffer().then((buffer) => {
        // One byte past them tells the check that the file goes on; it says
        // what the game would make of the rest.
        const report = JSON.parse(editor.api.checkBytes(new Uint8Array(buffer)));
        Edit(() => OpenReport(report, file.name, file.name));
    }).catch((error) => Status(`${file.name} cannot be read: ${error.message}`));
}

// The level a link carries (the page's address from '#').
function OpenLink(link) {
    const result = editor.api.readLink(link);
    if (result.problem !== undefined) {
        Status(`This link ${result.problem}; the editor keeps the level it had.`);
        return;
    }
    Edit(() => OpenReport(result.report, 'level.qlv', 'the link\'s level'));
}

// The links of the level as it stands: to the game's page, which plays it,
// and to this page; the game's link goes to the clipboard.
function Share() {
    const text = LevelText();
    const link = editor.api.link(text);
    const game = new URL('index.html', location.href).href + link;
    const page = location.href.split('#')[0] + link;
    const gameField = document.getElementById('share-game');
    gameField.value = game;
    document.getElementById('share-editor').value = page;
    const panel = document.getElementById('share-panel');
    panel.hidden = false;
    panel.scrollIntoView({block: 'nearest'});
    const report = JSON.parse(editor.api.check(text));
    const errors = report.errors > 0 ? ` The checks find ${report.errors} error(s): the level may not be winnable.` : '';
    const copy = navigator.clipboard ? navigator.clipboard.writeText(game) : Promise.reject(new Error('no clipboard'));
    copy.then(() => Status(`Copied the game's link to the clipboard (${game.length} characters).${errors}`), () => {
        gameField.select();
        Status((document.execCommand('copy') ? 'Copied the game\'s link to the clipboard.'
            : 'This browser lets no page copy: select the game\'s link under Share and copy it.') + errors);
    });
}

function Save() {
    const name = document.getElementById('file-name').value.trim() || 'level.qlv';
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([LevelText()], {type: 'text/plain'}));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    Status(`Saved ${name}.`);
}

// True when the error is the storage being full, not refused.
function StorageFull(error) {
    return error instanceof DOMException && (error.name === 'QuotaExceededError' || error.code === 22);
}

function Play() {
    try {
        try {
            sessionStorage.setItem(PLAY_LEVEL_KEY, LevelText());
        } catch (e) {
            if (!StorageFull(e)) throw e;
            // The history kept across pages makes room first (KeepHistory keeps what fits).
            sessionStorage.removeItem(HISTORY_KEY);
            sessionStorage.setItem(PLAY_LEVEL_KEY, LevelText());
        }
    } catch (e) {
        Status(StorageFull(e)
            ? 'This tab\'s session storage for the site is full, so the level cannot be handed to the game ' +
              '(a new tab of the editor starts empty).'
            : 'This browser keeps no session storage, so the level cannot be handed to the game.');
        return;
    }
    KeepHistory();
    location.href = 'index.html?level=editor';
}

// --- the history across pages --------------------------------------------

// The history as it goes into session storage: each row of walls as text.
function PackSnapshot(snapshot) {
    return {...snapshot, walls: snapshot.walls.map((line) => line.map((wall) => (wall ? 'X' : '0')).join(''))};
}

function UnpackSnapshot(packed) {
    return {...packed, walls: packed.walls.map((line) => [...line].map((cell) => cell === 'X'))};
}

// Keeps Undo and Redo for this tab, for when the page is opened again
// (Play this level and back, a reload); the oldest steps go first when the
// storage is full.
function KeepHistory() {
    EndStroke();
    for (let keep = editor.undo.length; ; keep = Math.floor(keep / 2)) {
        try {
            sessionStorage.setItem(HISTORY_KEY, JSON.stringify({
                level: LevelText(),
                undo: editor.undo.slice(editor.undo.length - keep).map(PackSnapshot),
                redo: keep === editor.undo.length ? editor.redo.map(PackSnapshot) : [],
            }));
            return;
        } catch (e) {
            if (keep === 0) return;  // no storage: the history lasts as long as the page
        }
    }
}

// The history kept for the level the page opened with.
function RestoreHistory(text) {
    try {
        const kept = JSON.parse(sessionStorage.getItem(HISTORY_KEY) || 'null');
        if (kept === null || kept.level !== text) return;
        editor.undo = kept.undo.map(UnpackSnapshot);
        editor.redo = kept.redo.map(UnpackSnapshot);
    } catch (e) {
        editor.undo = [];
        editor.redo = [];
    }
}

// True for a field that takes typed text, where keys are the field's.
function InTextField(target) {
    if (target instanceof HTMLTextAreaElement || (target instanceof HTMLElement && target.isContentEditable)) return true;
    return target instanceof HTMLInputElement &&
        !['radio', 'checkbox', 'button', 'submit', 'reset', 'file', 'range', 'color'].includes(target.type);
}

function Wire() {
    const grid = document.getElementById('grid');
    grid.addEventListener('pointerdown', (event) => {
        if (event.pointerType === 'touch') {
            fingers.set(event.pointerId, {x: event.clientX, y: event.clientY});
            grid.setPointerCapture(event.pointerId);
            if (fingers.size === 2) StartPinch();
            if (fingers.size > 1) return;
        }
        const cell = CellAt(event);
        if (cell === null) return;
        grid.focus({preventScroll: true});
        grid.setPointerCapture(event.pointerId);
        EndStroke();
        editor.stroke = Snapshot();
        ApplyTool(cell.column, cell.row, false);
    });
    grid.addEventListener('pointermove', (event) => {
        if (fingers.has(event.pointerId)) {
            fingers.set(event.pointerId, {x: event.clientX, y: event.clientY});
            if (pinch !== null) {
                if (fingers.size === 2) MovePinch();
                return;
            }
        }
        if (event.buttons === 0 || editor.painting === null) return;
        if (editor.tool !== 'wall' && editor.tool !== 'floor') return;
        const cell = CellAt(event);
        if (cell === null || IsWall(cell.column, cell.row) === editor.painting) return;
        ApplyTool(cell.column, cell.row, true);
    });
    const Lifted = (event) => {
        EndStroke();
        fingers.delete(event.pointerId);
        // A finger left after a pinch draws nothing until all are lifted.
        if (pinch !== null && fingers.size === 0) pinch = null;
    };
    grid.addEventListener('pointerup', Lifted);
    grid.addEventListener('pointercancel', Lifted);
    // A whole drag is one edit.
    grid.addEventListener('pointerup', EndStroke);
    grid.addEventListener('pointercancel', EndStroke);
    grid.addEventListener('lostpointercapture', EndStroke);
    grid.addEventListener('keydown', (event) => {
        const moves = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
        const {column, row} = editor.cursor;
        if (event.key in moves) {
            const [dc, dr] = moves[event.key];
            editor.cursor = {column: Clamp(column + dc, 1, editor.width), row: Clamp(row + dr, 1, editor.height)};
            DrawGrid();
        } else if (event.key === ' ') {
            Edit(() => {
                editor.walls[row - 1][column - 1] = !IsWall(column, row);
            });
            Refresh();
        } else if (event.key === 'Enter') {
            Edit(() => ApplyTool(column, row, false));
        } else {
            return;
        }
        event.preventDefault();
    });
    // The tools' keys work wherever the focus is, but in a text field.
    document.addEventListener('keydown', (event) => {
        const tools = {1: 'wall', 2: 'floor', 3: 'start', 4: 'goal', 5: 'look'};
        if (event.ctrlKey || event.metaKey || event.altKey || InTextField(event.target) || !(event.key in tools)) return;
        SetTool(tools[event.key]);
        event.preventDefault();
    });
    for (const input of document.querySelectorAll('input[name=tool]')) {
        input.addEventListener('change', () => SetTool(input.value));
    }
    // A tool is taken as soon as a finger is on it (a browser may drop the
    // click of a tap that comes right after a stroke), or by a click or key.
    for (const button of document.querySelectorAll('#touch-tools [data-tool]')) {
        button.addEventListener('pointerdown', () => SetTool(button.dataset.tool));
        button.addEventListener('click', () => SetTool(button.dataset.tool));
    }
    document.getElementById('touch-undo').addEventListener('click', Undo);
    document.getElementById('touch-preview').addEventListener('click', (event) => {
        const shown = document.body.classList.toggle('preview-shown');
        event.currentTarget.setAttribute('aria-pressed', String(shown));
    });
    document.getElementById('width').addEventListener('input', (event) => {
        const width = Number(event.target.value);
        if (Number.isInteger(width) && width >= 1) {
            document.getElementById('height').max = MaxHeight(width);
            document.getElementById('size-note').textContent = `up to ${MaxHeight(width)} rows at width ${width}`;
        }
    });
    document.getElementById('start-angle').addEventListener('change', (event) => {
        const angle = Math.round(Number(event.target.value));
        if (!Number.isFinite(angle)) return;
        Edit(() => {
            editor.start.angle = ((angle % 360) + 360) % 360;
        });
        editor.view = null;
        Refresh();
    });
    document.getElementById('resize').addEventListener('click', () => {
        const before = Snapshot();
        if (Resize(Number(document.getElementById('width').value), Number(document.getElementById('height').value))) {
            Record(before);
            Refresh();
        }
    });
    document.getElementById('new-maze').addEventListener('click', () => {
        const width = Number(document.getElementById('width').value);
        const height = Number(document.getElementById('height').value);
        const seed = Number(document.getElementById('seed').value) >>> 0;
        const text = editor.api.newLevel(width, height, seed);
        if (text === '') {
            Status(`No maze made: ${editor.api.sizeProblem(width, height)}.`);
            return;
        }
        Edit(() => {
            LoadText(text);
            editor.opened = [];
            editor.openedName = '';
        });
        Status(`New maze ${width} x ${height}, seed ${seed}.`);
        document.getElementById('seed').value = seed + 1;
        Refresh();
    });
    document.getElementById('open').addEventListener('change', (event) => {
        const file = event.target.files[0];
        if (file === undefined) return;
        OpenFile(file);
        event.target.value = '';
    });
    document.getElementById('save').addEventListener('click', Save);
    document.getElementById('play').addEventListener('click', Play);
    document.getElementById('share').addEventListener('click', Share);
    window.addEventListener('pagehide', KeepHistory);
    document.getElementById('undo').addEventListener('click', Undo);
    document.getElementById('redo').addEventListener('click', Redo);
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, except in a text field,
    // which keeps its own undo.
    document.addEventListener('keydown', (event) => {
        if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
        if (InTextField(event.target)) return;
        const key = event.key.toLowerCase();
        if (key === 'z' && !event.shiftKey) Undo();
        else if ((key === 'z' && event.shiftKey) || (key === 'y' && !event.shiftKey)) Redo();
        else return;
        event.preventDefault();
    });
    const turn = (by) => {
        const view = ViewPoint();
        editor.view = {x: view.x, y: view.y, angle: ((view.angle + by) % 360 + 360) % 360};
        Refresh();
    };
    document.getElementById('turn-left').addEventListener('click', () => turn(2));
    document.getElementById('turn-right').addEventListener('click', () => turn(-2));
    document.getElementById('view-angle').addEventListener('change', (event) => {
        const view = ViewPoint();
        editor.view = {x: view.x, y: view.y, angle: Clamp(Math.round(Number(event.target.value)) || 0, 0, 359)};
        Refresh();
    });
    document.getElementById('from-start').addEventListener('click', () => {
        editor.view = null;
        Refresh();
    });
    document.getElementById('stats').addEventListener('change', DrawPreview);
    document.getElementById('compass').addEventListener('change', DrawPreview);
    window.addEventListener('resize', DrawGrid);
}

// The module (editor.js, loaded after this script) starts the page once its
// code and data are in. It must leave the page's keys alone.
// The browser's SDL clips each surface to Module.canvas: one of the game's
// screen size, never shown.
var Module = {
    doNotCaptureKeyboard: true,
    canvas: Object.assign(document.createElement('canvas'), {width: 320, height: 240}),
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized: () => {
        Start(Module);
        QuorvelOffline.Started();
    },
    onAbort: (what) => {
        if (document.body.dataset.ready !== 'true' && !QuorvelOffline.CannotStart(what)) {
            Status(`The editor could not start (${what}).`);
        }
    },
};

// Hands bytes to the module (editor_api.h's EditorBytes).
function PutBytes(module, bytes) {
    const at = module.ccall('EditorBytes', 'number', ['number'], [bytes.length]);
    if (at === 0) throw new Error(`${bytes.length} bytes are more than the editor takes`);
    module.HEAPU8.set(bytes, at);
}

function Start(module) {
    const check = module.cwrap('EditorCheck', 'string', ['number']);
    const link = module.cwrap('EditorLink', 'string', ['number']);
    const readLink = module.cwrap('EditorReadLink', 'number', ['number']);
    const linkProblem = module.cwrap('EditorLinkProblem', 'string', []);
    const maxReadHeight = module.cwrap('EditorMaxReadHeight', 'number', ['number', 'number']);
    CELL_SIZE = module.ccall('EditorCellSize', 'number', [], []);
    MAX_FILE_BYTES = module.ccall('EditorMaxFileBytes', 'number', [], []);
    EDITOR_MAX_BYTES = module.ccall('EditorMaxBytes', 'number', [], []);
    PLAY_LEVEL_KEY = module.playLevelKey;
    const encode = (text) => new TextEncoder().encode(text);
    editor.api = {
        checkBytes: (bytes) => {
            PutBytes(module, bytes);
            return check(bytes.length);
        },
        check: (text) => editor.api.checkBytes(encode(text)),
        link: (text) => {
            const bytes = encode(text);
            PutBytes(module, bytes);
            return link(bytes.length);
        },
        // {report} of the level a link carries, or {problem}. A link longer
        // than the module takes is counted whole, as the game counts it.
        readLink: (text) => {
            const bytes = encode(text);
            if (bytes.length > EDITOR_MAX_BYTES) {
                const mark = text.indexOf('#level=');
                const after = mark < 0 ? bytes.length : encode(text.slice(mark + '#level='.length)).length;
                return {problem: `is longer than any level's link (${after} characters)`};
            }
            PutBytes(module, bytes);
            const size = readLink(bytes.length);
            return size < 0 ? {problem: linkProblem()} : {report: JSON.parse(check(size))};
        },
        render: module.cwrap('EditorRender', 'number', ['number', 'number', 'number', 'number', 'number']),
        newLevel: module.cwrap('EditorNewLevel', 'string', ['number', 'number', 'number']),
        sizeProblem: module.cwrap('EditorSizeProblem', 'string', ['number', 'number']),
        maxStoreHeight: module.cwrap('EditorMaxStoreHeight', 'number', ['number']),
        storeCells: module.ccall('EditorStoreCells', 'number', [], []),
        maxReadHeight: (width, crLf) => maxReadHeight(width, crLf ? 1 : 0),
        memory: () => module.HEAPU8,
    };
    const assets = module.ccall('EditorLoadAssets', 'number', [], []);
    const wall = module.ccall('EditorWallColour', 'number', [], []);
    editor.wallColour = `rgb(${wall >> 16 & 255},${wall >> 8 & 255},${wall & 255})`;
    Wire();
    let restored = null;
    try {
        restored = sessionStorage.getItem(EDITOR_LEVEL_KEY);
    } catch (e) {
        restored = null;
    }
    if (restored === null || LoadText(restored).refused) {
        editor.walls = BlankLevel(editor.width, editor.height);
    } else {
        RestoreHistory(restored);
    }
    Refresh();
    ShowHistory();
    Status(assets ? 'Ready.' : 'Ready (the font or the compass pictures are missing: the preview is drawn without them).');
    // editor.html#level=...: the link's level, one step of the history; the
    // address then drops the link, so that a reload keeps the edits made since.
    const OpenAddressLink = () => {
        if (!location.hash.startsWith('#level')) return;
        // As the sender wrote it, not as the browser escapes it (%C3%A9 for 'é').
        let link = location.hash;
        try {
            link = decodeURIComponent(link);
        } catch (e) {
            // a '%' of its own: the link as it stands
        }
        OpenLink(link);
        history.replaceState(null, '', location.pathname + location.search);
    };
    OpenAddressLink();
    // Another link opened in the same tab changes only the address's '#'.
    window.addEventListener('hashchange', OpenAddressLink);
    document.body.dataset.ready = 'true';
}
