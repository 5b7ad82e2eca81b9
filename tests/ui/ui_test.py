#!/usr/bin/env python3
"""Folvane used as a person uses it: real mouse clicks and keys from xdotool, aimed at the positions
that the probe reads from the panes' own windows, each step judged by the window's title as the title
bar shows it. Needs DISPLAY and FOLVANE_BUILD_DIR: CTest runs it in a slot of tools/test-slot.sh, with
a display and a Wine prefix that no other test uses meanwhile (tools/wine-run.sh).

The steps build on one another in one running Folvane, in the order of CASES; a failed step is reported
and the next one still runs, since most of them first go somewhere of their own."""

import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.normpath(os.path.join(HERE, "..", "..", "tools"))
WINE_RUN = os.path.join(TOOLS, "wine-run.sh")

# Wine is slow to start a process the first time in a prefix, and slower on a busy machine.
START_TIMEOUT = 60
STEP_TIMEOUT = 20

FIXTURE = "folvane-ui"  # under the prefix's C:, outside the user's profile
FILE_TYPE = ".folvaneui"
MARKER = "opened.txt"
DRAGGED = "dragged.txt"
SIZED_FILES = {"big.dat": 30000, "mid.dat": 5000, "small.dat": 10}
# The copies in the background: a folder of MANY_FILES copied whole, one of HUGE_FILES cancelled.
MANY_FILES, HUGE_FILES, SMALL_FILE_BYTES = 4000, 20000, 4096


class Failure(Exception):
    pass


def poll(what, probe, timeout=STEP_TIMEOUT, interval=0.2):
    """Calls probe until it returns something true and returns that; fails after timeout seconds,
    saying what was awaited and what was last seen."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            result = probe()
        except Failure as failure:
            result, last = None, str(failure)
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout} s for {what}" + (f"; last: {last}" if last else ""))
        time.sleep(interval)


def run_quietly(command, env, timeout=120):
    """Runs a Wine program and returns its exit code and output. The output goes through files, not
    pipes: the Wine server and services that the first program of a prefix starts inherit its handles
    and would keep a pipe open long after the program has ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        returncode = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                    timeout=timeout).returncode
        out.seek(0)
        err.seek(0)
        return returncode, out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace")


def windows_path(unix_path):
    """The path as Wine's programs see it: the Unix root is Z:."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


class Probe:
    """One running probe that answers query after query ("probe serve"): the test polls hundreds of
    times, and a Wine process takes a good part of a second to start. Started again if it ends."""

    def __init__(self, probe_exe, env):
        self.command = [WINE_RUN, probe_exe, "serve"]
        self.env = env
        self.process = None
        self.pending = b""

    def _start(self):
        # Its standard error goes to nothing: the Wine server and services that it may start would
        # keep a pipe open. Its answers are read up to their status line, never to the pipe's end.
        self.process = subprocess.Popen(self.command, env=self.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.pending = b""

    def _line(self, deadline):
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                raise Failure("the probe gave no answer in time")
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise Failure("the probe ended")
            self.pending += chunk
        line, _, self.pending = self.pending.partition(b"\n")
        return line.decode("utf-8", "replace").rstrip("\r")

    def ask(self, args, timeout=START_TIMEOUT):
        """The query's lines and whether it succeeded."""
        if self.process is None or self.process.poll() is not None:
            self._start()
        try:
            self.process.stdin.write(("\t".join(args) + "\n").encode("utf-8"))
            self.process.stdin.flush()
            lines = []
            deadline = time.monotonic() + timeout
            while True:
                line = self._line(deadline)
                if line.startswith("status="):
                    return lines, line == "status=0"
                lines.append(line)
        except (Failure, OSError) as failure:
            self.stop()
            raise Failure(f"probe {' '.join(args)}: {failure}")

    def stop(self):
        if self.process is None:
            return
        try:
            self.process.stdin.close()
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.process = None


def prefix_of(build):
    """The prefix at 96 DPI that tools/wine-run.sh gives: the test's slot's (tools/test-slot.sh)."""
    return os.path.join(os.environ.get("FOLVANE_SLOT_DIR") or build, "wine-96")


class Session:
    def __init__(self, build, probe_exe):
        self.build = build
        self.probe_exe = probe_exe
        self.prefix = prefix_of(build)
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.fixture = os.path.join(self.drive_c, FIXTURE)
        self.process = None
        self.window = None
        self.env = dict(os.environ, FOLVANE_BUILD_DIR=build)
        self.env.pop("FOLVANE_DPI", None)
        self.prober = Probe(probe_exe, self.env)

    # ---- the probe and xdotool ----

    def probe(self, *args):
        """The probe's facts as a dict; raises Failure with its error line when it has none."""
        lines, ok = self.prober.ask(args)
        facts = {}
        for line in lines:
            key, sep, value = line.partition("=")
            if sep:
                facts[key] = value
        if not ok:
            raise Failure(f"probe {' '.join(args)}: {facts.get('error', '?')}")
        return facts

    def probe_values(self, key, *args):
        """Every value of one key in the probe's facts, in order (the list's rows, say)."""
        lines, ok = self.prober.ask(args)
        if not ok:
            raise Failure(f"probe {' '.join(args)}: {lines}")
        return [line.partition("=")[2] for line in lines if line.partition("=")[0] == key]

    def rect(self, *args, key="rect"):
        return [int(n) for n in self.probe(*args)[key].split()]

    @staticmethod
    def xdo(*args):
        run = subprocess.run(["xdotool", *args], capture_output=True, timeout=30)
        if run.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {run.stderr.decode(errors='replace').strip()}")
        return run.stdout.decode("utf-8", "replace").strip()

    def move_to(self, x, y):
        """Moves the pointer there and waits until it is. xdotool's --sync waits for a move, some 15 s
        when the pointer is there already; then the double-click time is waited out instead, so that a
        click there is not taken with the one before as a double click."""
        if self.xdo("getmouselocation").startswith(f"x:{x} y:{y} "):
            time.sleep(0.6)
            return
        self.xdo("mousemove", "--sync", str(x), str(y))

    def click(self, rect, count=1, near_start=False, button="1"):
        """Clicks the middle of rect, or just inside its left edge: Wine's tree takes a click on a
        node only where its text is drawn, which for a short name like "/" is narrower than the rect
        it reports."""
        x, y = (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2
        if near_start:
            x = min(x, rect[0] + 2)
        self.move_to(x, y)
        # Wine takes two clicks within its double-click time as a double click.
        self.xdo("click", "--repeat", str(count), "--delay", "120", button)

    def keys(self, *names):
        self.xdo("key", "--delay", "60", *names)

    def type_text(self, text):
        self.xdo("type", "--delay", "40", text)

    def title(self):
        """The title as the title bar shows it: the X window's name, which Wine keeps in step."""
        return self.xdo("getwindowname", self.window)

    def wait_title(self, expected, timeout=STEP_TIMEOUT):
        seen = []

        def check():
            seen[:] = [self.title()]
            return seen[0] == expected

        try:
            poll(f'the title "{expected}"', check, timeout)
        except Failure:
            raise Failure(f'title "{seen[0] if seen else "?"}", expected "{expected}"')

    # ---- the prefix ----

    def user_profile(self):
        desktop = poll("the desktop's parsing name", lambda: self.probe("desktop").get("desktop"), START_TIMEOUT)
        # C:\users\<user>\Desktop
        parts = desktop.split("\\")
        if len(parts) < 4 or parts[0].upper() != "C:" or parts[1].lower() != "users":
            raise Failure(f"the desktop {desktop} is not in a user's profile on C:")
        return desktop, os.path.join(self.drive_c, "users", parts[2])

    def make_fixture(self):
        shutil.rmtree(self.fixture, ignore_errors=True)
        os.makedirs(os.path.join(self.fixture, "docs", "old"))
        os.makedirs(os.path.join(self.fixture, "music"))
        with open(os.path.join(self.fixture, "docs", "report" + FILE_TYPE), "w") as f:
            f.write("a report\n")
        with open(os.path.join(self.fixture, "readme.txt"), "w") as f:
            f.write("the fixture of the ui test\n")
        os.makedirs(os.path.join(self.fixture, "work", "target"))
        os.makedirs(os.path.join(self.fixture, "work", "other"))
        for name in ("doomed.txt", "rename-me.txt", "copy-me.txt", "paste-me.txt", "left-behind.txt"):
            with open(os.path.join(self.fixture, "work", name), "w") as f:
                f.write(name + "\n")
        # Files whose size order is not their name order, and a folder that stays first in every order.
        os.makedirs(os.path.join(self.fixture, "sizes", "sub"))
        for name, size in SIZED_FILES.items():
            with open(os.path.join(self.fixture, "sizes", name), "w") as f:
                f.write("x" * size)
        with open(os.path.join(self.fixture, DRAGGED), "w") as f:
            f.write("dragged onto a folder\n")
        # Folders of many small files for the copies in the background, and a file to undo things to.
        for folder, count in (("many", MANY_FILES), ("huge", HUGE_FILES)):
            os.makedirs(os.path.join(self.fixture, "work", folder))
            for i in range(count):
                with open(os.path.join(self.fixture, "work", folder, f"file-{i:05}.bin"), "wb") as f:
                    f.write(bytes([i % 251]) * SMALL_FILE_BYTES)
        for folder in ("target-many", "target-huge"):
            os.makedirs(os.path.join(self.fixture, "work", folder))
        with open(os.path.join(self.fixture, "work", "undo-me.txt"), "w") as f:
            f.write("undo-me.txt\n")

    def register_file_type(self):
        """The file type whose open verb leaves a marker naming the file it was given."""
        marker = f"C:\\{FIXTURE}\\{MARKER}"
        command = f'cmd.exe /c echo %1> {marker}'
        escaped = command.replace("\\", "\\\\").replace('"', '\\"')
        reg = os.path.join(self.build, "ui-test-file-type.reg")
        with open(reg, "w") as f:
            f.write("REGEDIT4\n\n"
                    f"[HKEY_CLASSES_ROOT\\{FILE_TYPE}]\n@=\"Folvane.UiTestFile\"\n\n"
                    "[HKEY_CLASSES_ROOT\\Folvane.UiTestFile\\shell\\open\\command]\n"
                    f"@=\"{escaped}\"\n")
        returncode, _, err = run_quietly([WINE_RUN, "regedit", "/S", windows_path(reg)], self.env)
        os.remove(reg)
        if returncode != 0:
            raise Failure(f"regedit /S failed: {err.strip()}")

    # ---- Folvane ----

    def start(self):
        # A window left by another run would be found in this one's place.
        try:
            self.probe("window")
            raise SystemExit("FAIL: a Folvane window is already open in this prefix")
        except Failure:
            pass
        exe = os.path.join(self.build, "Folvane.exe")
        self.process = subprocess.Popen([WINE_RUN, exe], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        def window():
            if self.process.poll() is not None:
                raise SystemExit(f"FAIL: Folvane ended with {self.process.returncode} before showing its window")
            self.probe("window")  # the Windows side has a visible main window
            found = self.xdo("search", "--onlyvisible", "--class", "folvane.exe").split()
            return found[0] if found else None

        self.window = poll("Folvane's main window", window, START_TIMEOUT)
        # The tree fills its first level as the window is made; the list lists the desktop after that.
        poll("the desktop's items in the list", lambda: self.probe("list", "My Computer"), START_TIMEOUT)

    def close(self):
        # Alt+F4 as the user presses it: the window manager or Wine turns it into a close.
        self.xdo("windowactivate", "--sync", self.window)
        self.keys("alt+F4")
        try:
            return self.process.wait(timeout=START_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"still running {START_TIMEOUT} s after Alt+F4")

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def listing(folder):
    """Every entry under the folder with what a change would alter. Links are recorded, not followed:
    the profile's Desktop and Documents point into the Unix home, which is not Wine's."""
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            if os.path.islink(path):
                entries[os.path.relpath(path, folder)] = ("link", os.readlink(path))
            elif name in files:
                entries[os.path.relpath(path, folder)] = ("file", st.st_size, st.st_mtime_ns)
            else:
                entries[os.path.relpath(path, folder)] = ("folder",)
    return entries


def differences(before, after):
    lines = []
    for path in sorted(set(before) | set(after)):
        if path not in before:
            lines.append(f"added {path}")
        elif path not in after:
            lines.append(f"removed {path}")
        elif before[path] != after[path]:
            lines.append(f"changed {path}: {before[path]} -> {after[path]}")
    return lines


# ---- the steps ----


def first_title(s):
    s.wait_title(s.desktop)


def keys_reach_location_box_at_start(s):
    """Before any click, the focus is in the location box, the first pane in Tab order: a path typed
    there with Return goes there."""
    poll("the window manager to give Folvane the focus",
         lambda: s.xdo("getwindowfocus") == s.window, START_TIMEOUT)
    focus = poll("a pane with the focus", lambda: s.probe("focus")["focus"])
    if focus != "location box":
        raise Failure(f"the focus is on {focus}, not the location box")
    s.keys("ctrl+a")
    s.type_text(f"C:\\{FIXTURE}")
    s.keys("Return")
    s.wait_title(f"C:\\{FIXTURE}")


def wait_focus(s, pane):
    seen = []

    def check():
        seen[:] = [s.probe("focus")["focus"]]
        return seen[0] == pane

    try:
        poll(f"the focus on the {pane}", check)
    except Failure:
        raise Failure(f"the focus is on {seen[0] if seen else '?'}, not the {pane}")


def click_my_computer(s):
    s.click(s.rect("tree", "Desktop", "My Computer"), near_start=True)
    s.wait_title("My Computer")


def click_folder_under_root(s):
    s.click(s.rect("tree", "Desktop", "/"), near_start=True)
    # The Unix root: its title is whatever Wine names it; the selection must have moved to it.
    poll('"/" selected', lambda: s.probe("tree-selected")["selected"] == "Desktop > /")
    s.keys("Right")  # expands the selected node
    node = poll('"etc" under "/"', lambda: s.rect("tree", "Desktop", "/", "etc"))
    s.click(node, near_start=True)
    # Wine's Z: is the Unix root.
    s.wait_title("Z:\\etc")


def type_fixture_path(s):
    target = f"C:\\{FIXTURE}"
    s.click(s.rect("combo", key="edit"))
    s.keys("ctrl+a")
    s.type_text(target)
    s.keys("Return")
    s.wait_title(target)
    check_panes(s, "Desktop > My Computer > ", " > " + FIXTURE, FIXTURE)


def type_into_location_box(s, text):
    s.click(s.rect("combo", key="edit"))
    s.keys("ctrl+a")
    s.type_text(text)
    s.keys("Return")


def type_unix_path(s):
    # Wine's own parser crashed the program on a text that starts with "/".
    type_into_location_box(s, "/usr")
    s.wait_title("Z:\\usr")
    type_into_location_box(s, "..")
    s.wait_title("Z:\\")


def type_forward_slash_path(s):
    type_into_location_box(s, f"C:/{FIXTURE}/docs")
    s.wait_title(f"C:\\{FIXTURE}\\docs")
    check_panes(s, "Desktop > My Computer > ", f" > {FIXTURE} > docs", "docs")


def type_environment_variable(s):
    type_into_location_box(s, "%SystemRoot%")
    s.wait_title("C:\\windows")


def missing_drive_refused_in_place(s):
    """A drive that is not there: a message names it, the panes stay, and the text stays to be mended."""
    title = s.title()
    shown = s.probe("combo")["text"]
    drive = next(f"{letter}:" for letter in "QRSTUVWXY" if not os.path.exists(
        os.path.join(s.prefix, "dosdevices", f"{letter.lower()}:")))
    typed = f"{drive}\\nowhere"
    type_into_location_box(s, typed)
    box = poll("the message about the missing drive", lambda: s.xdo(
        "search", "--onlyvisible", "--name", "^Folvane$").split()[0])
    s.xdo("windowactivate", "--sync", box)
    s.keys("Return")
    poll("the message closed", lambda: not subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Folvane$"], capture_output=True).stdout.strip())
    if s.title() != title:
        raise Failure(f'the title went from "{title}" to "{s.title()}"')
    text = s.probe("combo")["text"]
    if text != typed:
        raise Failure(f'the location box holds "{text}", not the text typed "{typed}"')
    # The message closed, the keys go to the location box again: Esc there puts the folder back.
    wait_focus(s, "location box")
    s.keys("Escape")
    poll("the location box to name the folder again", lambda: s.probe("combo")["text"] == shown)


# Combining marks that begin a left-to-right run: Wine's shaping of an edit control's text died on them.
MARKS_WINE_CANNOT_SHAPE = ["\u0654\u0636", "\u064e\u062a", "\u05df\u02c6\u064b"]


def marks_typed_into_location_box(s):
    """Each text typed with real keys: the program lives, the box holds the text as typed, and Esc puts
    the folder back."""
    shown = s.probe("combo")["text"]
    for text in MARKS_WINE_CANNOT_SHAPE:
        seen = []

        def holds_text():
            seen[:] = [s.probe("combo")["text"]]
            return seen[0] == text

        # xdotool types a character missing from the keyboard map through a spare key that it maps for
        # it, and Wine, which reads the map again when told, now and then takes the key before the new
        # map and loses the character: typed a key at a time, and again when one was lost. What counts
        # is that the program lives through each text and holds it as typed. On a machine busy with
        # other tests three tries were not always enough.
        for _ in range(5):
            s.click(s.rect("combo", key="edit"))
            s.keys("ctrl+a", "BackSpace")
            for character in text:
                s.type_text(character)
                time.sleep(0.3)
            try:
                poll(f"the location box to hold {text!r}", holds_text, timeout=3)
                break
            except Failure:
                pass
        else:
            raise Failure(f"the location box holds {seen[0] if seen else '?'!r}, not {text!r}")
        s.keys("Escape")
        poll("the location box to name the folder again", lambda: s.probe("combo")["text"] == shown)


def click_on_selected_node_then_typed_path(s):
    """A click on the tree's selected node, then at once a click into the location box, a path typed and
    Return: the panes go there, and no editor opens on the new node when the tree's rename timer would
    have fired, so what is typed next renames nothing."""
    go_to_work(s)
    node = s.rect("tree", *s.probe("tree-selected")["selected"].split(" > "))
    box = s.rect("combo", key="edit")
    music = f"C:\\{FIXTURE}\\music"
    # The second click well within the double-click time after the first.
    s.click(node)
    s.click(box)
    s.keys("ctrl+a")
    s.type_text(music)
    s.keys("Return")
    s.wait_title(music)
    time.sleep(1.5)  # past the double-click time, when the tree edits the node it was clicked on
    wait_focus(s, "location box")
    if not os.path.isdir(os.path.join(s.fixture, "music")):
        raise Failure("the folder music is no longer there")


def accept_suggestion(s):
    """Typing the start of a folder's name offers it below the box; Down and Return go there."""
    s.click(s.rect("combo", key="edit"))
    s.keys("ctrl+a")
    s.type_text(f"C:\\{FIXTURE}\\do")
    time.sleep(0.5)
    s.keys("Down", "Return")
    s.wait_title(f"C:\\{FIXTURE}\\docs")


def history_keys(s):
    """Backspace in the list goes up, Alt+Left and Alt+Right go back and forward, as a user presses them."""
    docs = f"C:\\{FIXTURE}\\docs"
    type_into_location_box(s, docs)
    s.wait_title(docs)
    # The focus to the list, by a single click on a file there.
    s.click(poll('"report" in the list', lambda: s.rect("list", "report" + FILE_TYPE)))
    s.keys("BackSpace")
    s.wait_title(f"C:\\{FIXTURE}")
    s.keys("alt+Left")
    s.wait_title(docs)
    s.keys("alt+Right")
    s.wait_title(f"C:\\{FIXTURE}")
    check_panes(s, "Desktop > My Computer > ", f" > {FIXTURE}", FIXTURE)


def back_to_places_without_a_path(s):
    """My Computer (and the Trash), then a folder, then Alt+Left: back at the place, told of nothing,
    since a place without a path is never "no longer there"."""
    docs = f"C:\\{FIXTURE}\\docs"
    for place in ("My Computer", "Trash"):
        # The desktop first, from the drop-down; there the place is opened from the list (the tree's
        # node may be scrolled out of sight by the folders opened before).
        s.click(s.rect("combo", key="button"))
        s.click(poll('"Desktop" in the open drop-down', lambda: s.rect("dropdown", "Desktop")))
        s.wait_title(s.desktop)
        s.click(poll(f'"{place}" in the list', lambda: s.rect("list", place)), count=2)
        s.wait_title(place)
        type_into_location_box(s, docs)
        s.wait_title(docs)
        s.click(poll('"report" in the list', lambda: s.rect("list", "report" + FILE_TYPE)))
        s.keys("alt+Left")
        s.wait_title(place)
        time.sleep(0.5)
        if other_windows(s):
            raise Failure(f"a message came with the way back to {place}")


def drag_tree_edge(s):
    """The tree's right edge dragged wider with the mouse: the list follows; a wider window afterwards
    leaves the tree's width as it was set."""
    tree = s.rect("panes", key="tree")
    width = tree[2] - tree[0]
    y = (tree[1] + tree[3]) // 2
    s.move_to(tree[2] - 2, y)
    s.xdo("mousedown", "1")
    # The edge goes where the pointer goes, from the point where the button took it.
    for x in range(tree[2] - 2 + 20, tree[2] - 2 + 101, 20):
        s.move_to(x, y)
        time.sleep(0.05)
    s.xdo("mouseup", "1")
    wanted = width + 100

    def widths():
        t, l = s.rect("panes", key="tree"), s.rect("panes", key="list")
        return t[2] - t[0], l[0] - t[2]

    poll(f"the tree {wanted} px wide with the list beside it", lambda: widths() == (wanted, 0))
    window = s.probe("window")["rect"].split()
    # Wider by the grip at the bottom right of the window manager's frame, as a user drags it.
    grip_x, grip_y = int(window[2]) - 17, int(window[3]) - 2
    before = s.rect("panes", key="list")
    s.move_to(grip_x, grip_y)
    s.xdo("mousedown", "1")
    for x in range(grip_x + 30, grip_x + 151, 30):
        s.move_to(x, grip_y)
        time.sleep(0.05)
    s.xdo("mouseup", "1")
    poll("the list wider with the window", lambda: s.rect("panes", key="list")[2] > before[2])
    if widths() != (wanted, 0):
        raise Failure(f"after the window was resized the tree is {widths()[0]} px wide, not {wanted}")


def open_folder_in_list(s):
    item = poll('"docs" in the list', lambda: s.rect("list", "docs"))
    s.click(item, count=2)
    s.wait_title(f"C:\\{FIXTURE}\\docs")
    check_panes(s, "Desktop > My Computer > ", f" > {FIXTURE} > docs", "docs")
    # The list shows the new folder.
    poll('"report.folvaneui" in the list', lambda: s.rect("list", "report" + FILE_TYPE))


def open_file_in_list(s):
    marker = os.path.join(s.fixture, MARKER)
    title = s.title()
    s.click(s.rect("list", "report" + FILE_TYPE), count=2)

    def opened():
        if not os.path.exists(marker):
            return None
        with open(marker, encoding="utf-8", errors="replace") as f:
            return f.read().strip() or None

    said = poll("the file type's open command to leave its marker", opened)
    expected = f"C:\\{FIXTURE}\\docs\\report{FILE_TYPE}"
    if said.strip('"').lower() != expected.lower():
        raise Failure(f"the open command was given {said}, expected {expected}")
    # Opening a file is not a navigation.
    if s.title() != title:
        raise Failure(f'the title went from "{title}" to "{s.title()}" on opening a file')


def click_list_background(s, button="1"):
    """A click on the list's empty part, away from its rows."""
    list_rect = s.rect("panes", key="list")
    s.move_to(list_rect[2] - 40, list_rect[3] - 40)
    s.xdo("click", button)


def work_path(*parts):
    return "\\".join([f"C:\\{FIXTURE}\\work", *parts])


def go_to_work(s, *parts):
    path = work_path(*parts)
    type_into_location_box(s, path)
    s.wait_title(path)


def row_shown(s, name):
    try:
        s.probe("list", name)
        return True
    except Failure:
        return False


def on_disk(s, *parts):
    return os.path.exists(os.path.join(s.fixture, "work", *parts))


def click_row(s, name):
    """Selects the row alone; a click on a row already selected would start editing its name."""
    click_list_background(s)
    s.click(poll(f'"{name}" in the list', lambda: s.rect("list", name)))


def other_windows(s):
    """Folvane's visible windows other than the main one: its dialogs."""
    run = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "folvane.exe"], capture_output=True)
    return [w for w in run.stdout.decode().split() if w != s.window]


def delete_key(s):
    """Delete on a row: Folvane asks, Return says yes, and the row goes, with the file, to the Trash."""
    go_to_work(s)
    click_row(s, "doomed.txt")
    s.keys("Delete")
    dialog = poll("the shell's confirmation", lambda: (other_windows(s) or [None])[0])
    s.xdo("windowactivate", "--sync", dialog)
    s.keys("Return")
    poll("the file gone from the disk and from the list",
         lambda: not on_disk(s, "doomed.txt") and not row_shown(s, "doomed.txt"))


def progress_shows(s):
    try:
        return s.probe("progress")
    except Failure:
        return None


def whole_copies(s, source, target):
    """The names in target, each checked to be as long as its source: a copy cut short fails."""
    folder = os.path.join(s.fixture, "work", target)
    names = os.listdir(folder) if os.path.isdir(folder) else []
    for name in names:
        if os.path.getsize(os.path.join(folder, name)) != SMALL_FILE_BYTES:
            raise Failure(f"{target}\\{name} is not whole")
    return names


def answers_until(s, what, done, timeout):
    """Asks the window to answer again and again until done(); the longest answer, in ms."""
    longest = 0.0
    deadline = time.monotonic() + timeout
    while True:
        longest = max(longest, float(s.probe("answer")["ms"]))
        if done():
            return longest
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout} s for {what}")
        time.sleep(0.05)


def paste_of_many_files(s):
    """Ctrl+C on a folder of 4,000 small files and Ctrl+V in another: the copy runs in the background,
    the window answering all along, its progress shows while it runs, and every file arrives whole."""
    go_to_work(s)
    click_row(s, "many")
    s.keys("ctrl+c")
    go_to_work(s, "target-many")
    click_list_background(s)
    begun = time.monotonic()
    s.keys("ctrl+v")
    seen = []

    copied = os.path.join(s.fixture, "work", "target-many", "many")

    def done():
        if progress_shows(s):
            seen.append(True)
            return False
        return os.path.isdir(copied) and len(os.listdir(copied)) == MANY_FILES and row_shown(s, "many")

    longest = answers_until(s, f"{MANY_FILES} files copied and listed", done, 120)
    whole_copies(s, "many", os.path.join("target-many", "many"))
    took = time.monotonic() - begun
    print(f"# a paste of {MANY_FILES} files: {took:.1f} s, the window's longest answer {longest:.0f} ms, "
          f"progress {'shown' if seen else 'not shown'}")
    if not seen and took > 3:
        raise Failure(f"the copy took {took:.1f} s and its progress never showed")


def cancel_in_progress_window(s):
    """A paste of 20,000 files: Alt+F4 while it runs asks first, and No keeps the window and the copy;
    the progress window's Cancel then stops the copy within a second or so, every file left whole."""
    go_to_work(s)
    click_row(s, "huge")
    s.keys("ctrl+c")
    go_to_work(s, "target-huge")
    click_list_background(s)
    s.keys("ctrl+v")
    poll("the progress window", lambda: progress_shows(s), 30)
    s.xdo("windowactivate", "--sync", s.window)
    s.keys("alt+F4")
    # The message box is titled "Folvane"; the progress window "Folvane: operations running".
    dialog = poll("the question before closing", lambda: ([w for w in other_windows(s)
                                                           if s.xdo("getwindowname", w) == "Folvane"] or [None])[0])
    s.xdo("windowactivate", "--sync", dialog)
    s.keys("n")
    poll("the question closed", lambda: dialog not in other_windows(s))
    s.probe("window")  # still there
    facts = poll("the progress window's Cancel", lambda: (progress_shows(s) or {}).get("cancel"), 30)
    s.click([int(n) for n in facts.split()])
    poll("the progress window gone", lambda: not progress_shows(s), 10)
    copied = whole_copies(s, "huge", os.path.join("target-huge", "huge"))
    if len(copied) >= HUGE_FILES:
        raise Failure("Cancel did not stop the copy: every file was copied")
    time.sleep(1)
    if len(whole_copies(s, "huge", os.path.join("target-huge", "huge"))) != len(copied):
        raise Failure("the copy went on after its window went")
    print(f"# cancelled after {len(copied)} of {HUGE_FILES} files")


def undo_rename_move_and_trash(s):
    """Ctrl+Z undoes a rename, a move and a delete to the Trash, each in turn."""
    go_to_work(s)
    click_row(s, "undo-me.txt")
    s.keys("F2")
    time.sleep(0.5)
    s.type_text("undone")
    s.keys("Return")
    poll('"undone.txt" on the disk', lambda: on_disk(s, "undone.txt") and row_shown(s, "undone.txt"))
    s.keys("ctrl+z")
    poll('the rename undone: "undo-me.txt" back, on the disk and in the list',
         lambda: on_disk(s, "undo-me.txt") and not on_disk(s, "undone.txt") and row_shown(s, "undo-me.txt"))

    click_row(s, "undo-me.txt")
    s.keys("ctrl+x")
    go_to_work(s, "target")
    click_list_background(s)
    s.keys("ctrl+v")
    poll('"undo-me.txt" moved into "target"', lambda: on_disk(s, "target", "undo-me.txt") and not on_disk(s, "undo-me.txt"))
    s.keys("ctrl+z")
    poll('the move undone: "undo-me.txt" back in "work" and gone from "target" and its list',
         lambda: on_disk(s, "undo-me.txt") and not on_disk(s, "target", "undo-me.txt")
         and not row_shown(s, "undo-me.txt"))

    go_to_work(s)
    click_row(s, "undo-me.txt")
    s.keys("Delete")
    dialog = poll("the question before the Trash", lambda: (other_windows(s) or [None])[0])
    s.xdo("windowactivate", "--sync", dialog)
    s.keys("Return")
    poll('"undo-me.txt" gone to the Trash', lambda: not on_disk(s, "undo-me.txt") and not row_shown(s, "undo-me.txt"))
    s.keys("ctrl+z")
    poll('the delete undone: "undo-me.txt" back from the Trash, on the disk and in the list',
         lambda: on_disk(s, "undo-me.txt") and row_shown(s, "undo-me.txt"))


def rename_key(s):
    """F2 edits the name in place; the part before the extension is selected, so typing replaces it."""
    go_to_work(s)
    click_row(s, "rename-me.txt")
    s.keys("F2")
    time.sleep(0.5)
    s.type_text("renamed")
    s.keys("Return")
    poll('"renamed.txt" on the disk and in the list, "rename-me.txt" in neither',
         lambda: on_disk(s, "renamed.txt") and row_shown(s, "renamed.txt") and not on_disk(s, "rename-me.txt")
         and not row_shown(s, "rename-me.txt"))


def rename_left_by_going_back(s):
    """A name typed in place and then Alt+Left and Return, before the edit was ended: the row's own file
    takes the name, as Explorer commits an edit that is left, and nothing of the folder gone back to is
    renamed (the editor used to stay open there and rename the row that stood at its place)."""
    go_to_work(s, "other")
    with open(os.path.join(s.fixture, "work", "other", "stays.txt"), "w") as f:
        f.write("in the folder gone back to\n")
    go_to_work(s)
    click_row(s, "left-behind.txt")
    s.keys("F2")
    time.sleep(0.5)
    s.type_text("half")
    s.keys("alt+Left")
    s.wait_title(work_path("other"))
    s.keys("Return")
    poll('"left-behind.txt" renamed "half.txt" in its own folder, and "other" as it was',
         lambda: on_disk(s, "half.txt") and not on_disk(s, "left-behind.txt")
         and sorted(os.listdir(os.path.join(s.fixture, "work", "other"))) == ["stays.txt"])


def copy_and_paste_keys(s):
    """Ctrl+C on a row, then Ctrl+V in another folder: the copy is on the disk and in its list at once."""
    go_to_work(s)
    click_row(s, "copy-me.txt")
    s.keys("ctrl+c")
    go_to_work(s, "target")
    click_list_background(s)
    s.keys("ctrl+v")
    poll('"copy-me.txt" pasted into "target" and listed there',
         lambda: on_disk(s, "target", "copy-me.txt") and row_shown(s, "copy-me.txt"))
    if not on_disk(s, "copy-me.txt"):
        raise Failure("the copy took the file away from where it was")


def paste_from_background_menu(s):
    """A right click on the list's empty part shows the folder's menu; its Paste pastes there."""
    go_to_work(s)
    click_row(s, "paste-me.txt")
    s.keys("ctrl+c")
    go_to_work(s, "other")
    click_list_background(s, "3")
    poll("the background menu", lambda: s.probe("menu"))
    # Wine's menu for a folder's background, with the list's own items first: View, Sort by, Refresh,
    # then Wine's Line up Icons, Paste, ...; Down passes over separators.
    s.keys("Down", "Down", "Down", "Down", "Down", "Return")
    poll('"paste-me.txt" pasted into "other" and listed there',
         lambda: on_disk(s, "other", "paste-me.txt") and row_shown(s, "paste-me.txt"))


def alt_d_then_typed_path(s):
    """Alt+D from the list puts the focus in the location box with its text selected: the path typed
    replaces it, and Return goes there."""
    go_to_work(s)
    click_row(s, "target")
    wait_focus(s, "list")
    s.keys("alt+d")
    wait_focus(s, "location box")
    s.type_text(work_path("other"))
    s.keys("Return")
    s.wait_title(work_path("other"))


def f6_goes_round_the_panes(s):
    """F6 three times: from the location box to the tree, to the list, and back to the location box."""
    s.keys("alt+d")
    wait_focus(s, "location box")
    for pane in ("tree", "list", "location box"):
        s.keys("F6")
        wait_focus(s, pane)


def new_folder_by_keys(s):
    """Ctrl+Shift+N in the list makes "New Folder" and edits its name at once: the name typed with
    Return is the folder's, on the disk and in the list, without F5."""
    go_to_work(s)
    click_list_background(s)
    wait_focus(s, "list")
    s.keys("ctrl+shift+n")
    poll('"New Folder" on the disk', lambda: on_disk(s, "New Folder"))
    time.sleep(0.5)  # the edit box opens once the list has read its folder again
    s.type_text("made by keys")
    s.keys("Return")
    poll('"made by keys" on the disk and in the list, "New Folder" in neither',
         lambda: on_disk(s, "made by keys") and row_shown(s, "made by keys") and not on_disk(s, "New Folder")
         and not row_shown(s, "New Folder"))
    if not os.path.isdir(os.path.join(s.fixture, "work", "made by keys")):
        raise Failure('"made by keys" is not a folder')


def new_folder_from_background_menu(s):
    """New > Folder in the list's background menu, just above Properties: the folder is made and its
    name edited; Esc keeps "New Folder"."""
    go_to_work(s)
    click_list_background(s, "3")
    poll("the background menu", lambda: s.probe("menu"))
    s.keys("Up", "Up", "Right", "Return")  # up from the top to Properties, then New, and its Folder
    poll('"New Folder" on the disk and in the list', lambda: on_disk(s, "New Folder") and row_shown(s, "New Folder"))
    time.sleep(0.5)
    s.keys("Escape")
    time.sleep(0.5)
    if not on_disk(s, "New Folder"):
        raise Failure('Esc did not keep "New Folder"')


def list_view(s):
    return s.probe("rows")["view"]


def shown_rows(s):
    return s.probe_values("row", "rows")


def details_view_sorted_by_size_header(s):
    """Ctrl+Shift+6 shows the details; a click on the Size header puts the files in size order with the
    folder first and shows the arrow up, a second click reverses the files and shows it down."""
    folder = f"C:\\{FIXTURE}\\sizes"
    type_into_location_box(s, folder)
    s.wait_title(folder)
    poll('"big.dat" in the list', lambda: row_shown(s, "big.dat"))
    click_list_background(s)
    s.keys("ctrl+shift+6")
    poll("the details view", lambda: list_view(s) == "details")
    by_size = ["sub"] + sorted(SIZED_FILES, key=SIZED_FILES.get)
    for clicks, arrow, files in ((1, "up", by_size[1:]), (2, "down", by_size[:0:-1])):
        s.click(poll("the Size header", lambda: s.rect("header", "Size")))
        poll(f"the rows by size, the arrow {arrow} (click {clicks})",
             lambda: shown_rows(s) == ["sub"] + files and s.probe("header", "Size")["sort"] == arrow)


def header_menu_chooses_columns(s):
    """A right click on the details view's header offers the folder's columns, checked when shown (the
    name greyed, always shown): Size picked hides it, and picked again shows it again."""
    def header_shown(title):
        try:
            s.probe("header", title)
            return True
        except Failure:
            return False

    for shown_after in (False, True):
        s.click(poll("the Type header", lambda: s.rect("header", "Type")), button="3")
        poll("the header's menu", lambda: s.probe("menu"))
        s.keys("Down", "Down", "Return")  # past the greyed name column to Size
        poll(f"the Size column {'shown' if shown_after else 'hidden'}",
             lambda: header_shown("Size") == shown_after and header_shown("Type"))


def view_submenu_and_keys_from_any_pane(s):
    """The background menu's View > List shows the list; Ctrl+Shift+6 pressed in the tree, or in the
    location box, shows the details again, and Ctrl+Shift+5 the list."""
    click_list_background(s, "3")
    poll("the background menu", lambda: s.probe("menu"))
    s.keys("Down", "Right")  # View, then into its submenu at Large icons
    time.sleep(0.5)
    s.keys("Down", "Down", "Return")  # Small icons, List
    poll("the list view", lambda: list_view(s) == "list")
    wait_focus(s, "list")
    s.keys("Tab", "Tab")  # list, location box, tree
    wait_focus(s, "tree")
    s.keys("ctrl+shift+6")
    poll("the details view, asked from the tree", lambda: list_view(s) == "details")
    s.keys("ctrl+shift+5")
    poll("the list view, asked from the tree", lambda: list_view(s) == "list")
    s.keys("shift+Tab")
    wait_focus(s, "location box")
    s.keys("ctrl+shift+6")
    poll("the details view, asked from the location box", lambda: list_view(s) == "details")
    s.keys("ctrl+shift+5")
    poll("the list view, asked from the location box", lambda: list_view(s) == "list")


def search_bar(s):
    return s.probe("search")


def search_by_name(s):
    """Ctrl+F shows the search bar under the location box with the focus in its field, whose cue names
    the folder; a text and Return list the matches below the folder, from its subfolders too, and say
    how many, the title still the folder's; Esc brings back the folder's own rows and puts the bar
    away."""
    folder = f"C:\\{FIXTURE}"
    type_into_location_box(s, folder)
    s.wait_title(folder)
    poll('"readme.txt" in the list', lambda: row_shown(s, "readme.txt"))
    before = shown_rows(s)
    if search_bar(s)["shown"] != "no":
        raise Failure("the search bar shows before a search is asked for")
    click_list_background(s)
    s.keys("ctrl+f")
    poll("the search bar shown", lambda: search_bar(s)["shown"] == "yes")
    wait_focus(s, "search field")
    bar, edit, button = s.rect("search"), s.rect("combo", key="edit"), s.rect("combo", key="button")
    panes = s.rect("panes", key="list")
    if bar[1] < edit[3] or bar[0] > edit[0] or bar[2] < button[2] or panes[1] < bar[3]:
        raise Failure(f"the bar at {bar} is not between the location box ({edit}, {button}) and the list "
                      f"({panes}), as wide as the box")
    if search_bar(s).get("cue") != f"Search in {FIXTURE}":
        raise Failure(f"the field's cue is {search_bar(s).get('cue')!r}")
    s.type_text("report")
    s.keys("Return")
    found = "report" + FILE_TYPE
    poll(f'"{found}" from docs alone, and "1 found"',
         lambda: shown_rows(s) == [found] and search_bar(s)["says"] == "1 found")
    if s.title() != folder:
        raise Failure(f"the title became {s.title()!r} during the search")
    s.keys("Escape")
    poll("the folder's own rows back and the bar away",
         lambda: shown_rows(s) == before and search_bar(s)["shown"] == "no")
    wait_focus(s, "list")


def open_text_file_in_list(s):
    """A .txt goes to the prefix's own program for it, Notepad, as in a fresh Wine prefix."""
    type_into_location_box(s, f"C:\\{FIXTURE}")
    s.wait_title(f"C:\\{FIXTURE}")
    s.click(poll('"readme.txt" in the list', lambda: s.rect("list", "readme.txt")), count=2)
    names = []

    def notepad_with_the_file():
        # The window is titled "Untitled" until the file is read.
        windows = s.xdo("search", "--onlyvisible", "--class", "notepad.exe").split()
        names[:] = [s.xdo("getwindowname", w) for w in windows]
        return any("readme.txt" in name.lower() for name in names)

    try:
        try:
            poll("Notepad with readme.txt", notepad_with_the_file)
        except Failure:
            raise Failure(f"Notepad's windows: {names or 'none'}")
    finally:
        close_windows_of_class(s, "notepad.exe")


def close_windows_of_class(s, x_class):
    """Closes them as a user does, with Alt+F4, and waits until they are gone."""
    def windows():
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--class", x_class],
                              capture_output=True).stdout.split()

    for window in windows():
        s.xdo("windowactivate", "--sync", window.decode())
        s.keys("alt+F4")
    poll(f"the {x_class} windows closed", lambda: not windows())


def properties_give_focus_back_to_list(s):
    """The Properties of a file, from its context menu, take the focus while they show; closed, they
    leave it in the list again, where Backspace goes up."""
    docs = f"C:\\{FIXTURE}\\docs"
    type_into_location_box(s, docs)
    s.wait_title(docs)
    # A click on a row that is selected already would start editing its name, a moment later.
    click_list_background(s)
    s.click(poll('"report" in the list', lambda: s.rect("list", "report" + FILE_TYPE)))
    wait_focus(s, "list")
    s.click(s.rect("list", "report" + FILE_TYPE), button="3")
    poll("the context menu", lambda: s.probe("menu"))
    s.keys("Up", "Return")  # its last entry: Properties
    sheet = poll("the Properties dialog", lambda: s.xdo("search", "--onlyvisible", "--name", "^Properties").split())
    s.xdo("windowactivate", "--sync", sheet[0])
    s.keys("Escape")
    poll("the Properties dialog closed", lambda: not subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Properties"], capture_output=True).stdout.strip())
    wait_focus(s, "list")
    # The list then gets an Alt key down (seen in its messages, from no key of this test), which puts
    # the window in menu mode, where the next key would go; Esc leaves that mode, as a user would. It
    # comes a moment after the focus is back: an Esc sent at once went before it, and the BackSpace to
    # the menu.
    time.sleep(1)
    s.keys("Escape")
    s.keys("BackSpace")
    s.wait_title(f"C:\\{FIXTURE}")


def drag_file_onto_folder(s):
    """A file row dragged with the mouse onto a folder row: the file moves into that folder on disk, the
    list no longer shows it, and the folder opened shows it."""
    root = f"C:\\{FIXTURE}"
    type_into_location_box(s, root)
    s.wait_title(root)
    row = poll(f'"{DRAGGED}" in the list', lambda: s.rect("list", DRAGGED))
    folder = poll('"music" in the list', lambda: s.rect("list", "music"))
    drag_with_mouse(s, row, folder)
    moved = os.path.join(s.fixture, "music", DRAGGED)
    poll(f"{DRAGGED} moved into music on disk",
         lambda: os.path.exists(moved) and not os.path.exists(os.path.join(s.fixture, DRAGGED)))

    def row_gone():
        try:
            s.probe("list", DRAGGED)
            return False
        except Failure:
            return True

    poll(f'"{DRAGGED}" gone from the list', row_gone)
    s.click(s.rect("list", "music"), count=2)
    s.wait_title(f"{root}\\music")
    poll(f'"{DRAGGED}" in the list of music', lambda: s.rect("list", DRAGGED))


def drag_with_mouse(s, start, end):
    """Presses the left button in the middle of start, moves to the middle of end a step at a time,
    as a hand moves, and lets the button go there."""
    (x0, y0), (x1, y1) = [((r[0] + r[2]) // 2, (r[1] + r[3]) // 2) for r in (start, end)]
    s.move_to(x0, y0)
    s.xdo("mousedown", "1")
    steps = 12
    for i in range(1, steps + 1):
        s.move_to(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(0.05)
    time.sleep(0.3)
    s.xdo("mouseup", "1")


def drag_node_onto_node(s):
    """A folder's node dragged onto another node: the folder moves into that one on disk, its node goes
    from where it was, and the list, which shows the folder dropped on, shows it there."""
    music = f"C:\\{FIXTURE}\\music"
    type_into_location_box(s, music)
    s.wait_title(music)
    above = s.probe("tree-selected")["selected"].split(" > ")[:-1]
    drag_with_mouse(s, s.rect("tree", *above, "docs"), s.rect("tree", *above, "music"))
    poll("docs moved into music on disk", lambda: os.path.isdir(os.path.join(s.fixture, "music", "docs", "old"))
         and not os.path.exists(os.path.join(s.fixture, "docs")))

    def node_gone():
        try:
            s.probe("tree", *above, "docs")
            return False
        except Failure:
            return True

    poll('the node "docs" gone from the fixture\'s folder', node_gone)
    poll('"docs" in the list of music', lambda: s.rect("list", "docs"))


def pick_desktop_from_dropdown(s):
    s.click(s.rect("combo", key="button"))
    entry = poll('"Desktop" in the open drop-down', lambda: s.rect("dropdown", "Desktop"))
    s.click(entry)
    s.wait_title(s.desktop)
    check_panes(s, "Desktop", None, "Desktop")


def tabs_shown(s):
    """The strip's tabs by their texts, the one chosen in brackets, or "hidden" when the strip is."""
    lines, ok = s.prober.ask(["tabs"])
    if not ok:
        raise Failure(f"probe tabs: {lines}")
    facts = [line.partition("=") for line in lines]
    if dict((k, v) for k, _, v in facts).get("visible") != "1":
        return "hidden"
    selected = int(dict((k, v) for k, _, v in facts)["selected"])
    texts = [v for k, _, v in facts if k == "tab"]
    return " ".join(f"[{t}]" if i == selected else t for i, t in enumerate(texts))


def wait_tabs(s, expected, title):
    seen = []

    def check():
        seen[:] = [tabs_shown(s)]
        return seen[0] == expected

    try:
        poll(f'the tabs "{expected}"', check)
    except Failure:
        raise Failure(f'tabs "{seen[0] if seen else "?"}", expected "{expected}"')
    s.wait_title(title)


def tabs_by_keys_and_mouse(s):
    """Ctrl+T opens a tab at the folder shown, a path typed moves that tab alone, Ctrl+Tab goes back
    to the first, a middle click on a folder opens it behind, Ctrl+W closes the tab shown and
    Ctrl+Shift+T opens it again; the strip shows only while there are two tabs. (By the time it runs,
    the steps before have moved "docs" away: "sizes" and "music" are where they were made.)"""
    fixture = f"C:\\{FIXTURE}"
    type_into_location_box(s, fixture)
    s.wait_title(fixture)
    wait_tabs(s, "hidden", fixture)
    s.keys("ctrl+t")
    wait_tabs(s, f"{FIXTURE} [{FIXTURE}]", fixture)
    type_into_location_box(s, fixture + "\\sizes")
    wait_tabs(s, f"{FIXTURE} [sizes]", fixture + "\\sizes")
    s.keys("ctrl+Tab")
    wait_tabs(s, f"[{FIXTURE}] sizes", fixture)
    check_panes(s, "Desktop > My Computer > ", " > " + FIXTURE, FIXTURE)
    s.click(poll('"music" in the list', lambda: s.rect("list", "music")), button="2")
    wait_tabs(s, f"[{FIXTURE}] music sizes", fixture)
    s.keys("ctrl+w")
    wait_tabs(s, "[music] sizes", fixture + "\\music")
    check_panes(s, "Desktop > My Computer > ", f" > {FIXTURE} > music", "music")
    s.keys("ctrl+shift+t")
    wait_tabs(s, f"[{FIXTURE}] music sizes", fixture)
    # A middle click on a tab closes it, and the last one left hides the strip.
    for name in ("sizes", "music"):
        texts = s.probe_values("tab", "tabs")
        rects = s.probe_values("tab_rect", "tabs")
        s.click([int(n) for n in rects[texts.index(name)].split()], button="2")
        poll(f'the tab of {name} closed', lambda: name not in s.probe_values("tab", "tabs") or
             tabs_shown(s) == "hidden")
    wait_tabs(s, "hidden", fixture)


def check_panes(s, tree_start, tree_end, combo_text):
    """The tree selects the folder and the location box names it, once both have caught up. The
    tree's path is told by its start and end, since the drive's name between them is Wine's to
    choose; with no end, the start is the whole path."""
    def agree():
        selected = s.probe("tree-selected")["selected"]
        text = s.probe("combo")["text"]
        if tree_end is None:
            tree_ok = selected == tree_start
        else:
            tree_ok = selected.startswith(tree_start) and selected.endswith(tree_end) and \
                len(selected) >= len(tree_start) + len(tree_end)
        return tree_ok and text == combo_text, selected, text

    state = [None]

    def check():
        state[0] = agree()
        return state[0][0]

    try:
        poll("the tree and the location box to follow", check)
    except Failure:
        _, selected, text = state[0] or (None, "?", "?")
        raise Failure(f'tree selection "{selected}" (expected "{tree_start}...{tree_end or ""}"), '
                      f'location box "{text}" (expected "{combo_text}")')


CASES = [
    ("the first title is the desktop's parsing name", first_title),
    ("before any click the keys go to the location box", keys_reach_location_box_at_start),
    ('a click on "My Computer" in the tree titles the window with its display name', click_my_computer),
    ('"/" expanded with the Right key, a click on its "etc" titles the window Z:\\etc', click_folder_under_root),
    ("a path typed into the location box with Return goes there", type_fixture_path),
    ("a double click on a folder in the list opens it, and the tree and the location box follow",
     open_folder_in_list),
    ("a double click on a file in the list opens it with its type's open verb", open_file_in_list),
    ("a double click on a text file in the list opens it in Notepad", open_text_file_in_list),
    ("the Properties of a file, closed, leave the focus in the list", properties_give_focus_back_to_list),
    ('"Desktop" picked from the location box\'s drop-down goes back to the desktop', pick_desktop_from_dropdown),
    ('"/usr" typed into the location box goes to Z:\\usr, and ".." then to Z:\\', type_unix_path),
    ("a path typed with forward slashes goes there", type_forward_slash_path),
    ("Backspace in the list goes up; Alt+Left and Alt+Right go back and forward", history_keys),
    ("Alt+Left from a folder goes back to My Computer and to the Trash, and tells of nothing",
     back_to_places_without_a_path),
    ("the tree's edge dragged wider keeps its width when the window is resized", drag_tree_edge),
    ("an environment variable typed into the location box is expanded", type_environment_variable),
    ("a missing drive is refused in place, and the text typed stays", missing_drive_refused_in_place),
    ("marks that Wine cannot shape, typed into the location box, leave it running", marks_typed_into_location_box),
    ("a click on the selected node, then a path typed, opens no editor on the new node",
     click_on_selected_node_then_typed_path),
    ("a folder offered while its name is typed is taken with Down and Return", accept_suggestion),
    ("Delete on a row deletes the file after the shell's confirmation, and the row goes", delete_key),
    ("a paste of 4,000 files runs in the background while the window answers", paste_of_many_files),
    ("Alt+F4 during a copy asks first; the progress window's Cancel stops it, every file whole",
     cancel_in_progress_window),
    ("Ctrl+Z undoes a rename, a move and a delete to the Trash", undo_rename_move_and_trash),
    ("F2 renames a row in place", rename_key),
    ("a name typed in place, then Alt+Left and Return, renames that row's file alone", rename_left_by_going_back),
    ("Ctrl+C on a row and Ctrl+V in another folder copy the file there", copy_and_paste_keys),
    ("Paste from the list's background menu pastes into the folder shown", paste_from_background_menu),
    ("Alt+D in the list, then a path typed and Return, goes there", alt_d_then_typed_path),
    ("F6 three times goes from the location box round the panes and back", f6_goes_round_the_panes),
    ("Ctrl+Shift+N in the list makes a folder named as typed, on the disk and in the list at once",
     new_folder_by_keys),
    ("New > Folder in the list's background menu makes a folder, Esc keeping its name",
     new_folder_from_background_menu),
    ("a file row dragged onto a folder row moves the file into that folder", drag_file_onto_folder),
    ("a folder's node dragged onto another node moves the folder into that one", drag_node_onto_node),
    ("Ctrl+Shift+6 shows the details; the Size header sorts by size, and a second click reverses",
     details_view_sorted_by_size_header),
    ("the header's menu hides and shows a column", header_menu_chooses_columns),
    ("the View submenu, and Ctrl+Shift+5/6 from the tree and the location box, switch the view",
     view_submenu_and_keys_from_any_pane),
    ("Ctrl+T, a typed path, Ctrl+Tab, a middle click on a folder, Ctrl+W and Ctrl+Shift+T work the tabs",
     tabs_by_keys_and_mouse),
    ("Ctrl+F, a text and Return list the matches below the folder; Esc brings its rows back", search_by_name),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True, help="folvane_ui_probe.exe")
    args = parser.parse_args()
    build = os.environ.get("FOLVANE_BUILD_DIR")
    if not build or not os.environ.get("DISPLAY"):
        sys.exit("FAIL: needs FOLVANE_BUILD_DIR and DISPLAY (make test gives both)")
    s = Session(os.path.abspath(build), args.probe)
    started = time.monotonic()
    print(f"in {s.prefix} on {os.environ.get('DISPLAY')}")

    s.desktop, profile = s.user_profile()
    s.make_fixture()
    s.register_file_type()
    before = listing(profile)

    failed = []
    try:
        s.start()
        print(f"Folvane up after {time.monotonic() - started:.1f} s")
        for name, step in CASES:
            begun = time.monotonic()
            try:
                step(s)
                print(f"ok: {name} ({time.monotonic() - begun:.1f} s)")
            except Failure as failure:
                failed.append(name)
                print(f"FAIL: {name}: {failure} ({time.monotonic() - begun:.1f} s)")
        try:
            code = s.close()
            if code != 0:
                raise Failure(f"exit code {code}")
            print("ok: Alt+F4 closes the window and the program ends with 0")
        except Failure as failure:
            failed.append("close")
            print(f"FAIL: Alt+F4 closes the window and the program ends with 0: {failure}")
    finally:
        s.kill()
        s.prober.stop()

    changes = differences(before, listing(profile))
    if changes:
        failed.append("profile")
        print("FAIL: the user's profile is as it was:\n  " + "\n  ".join(changes))
    else:
        print("ok: the user's profile is as it was")
    shutil.rmtree(s.fixture, ignore_errors=True)
    print(f"took {time.monotonic() - started:.1f} s")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
