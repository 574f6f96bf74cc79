// A clipboard owner that behaves as badly as real programs do, for the capture tests:
//
//   unruly_owner [--mode MODE] [--delay MS] [--count N] [--chunk BYTES] [--report] [--primary]
//                FORMAT=DATA...
//
// It owns the CLIPBOARD selection with the formats given (DATA is the bytes, or @PATH for a
// file's), prints "ready" once it does, and then, by MODE:
//   serve    answers every request; data longer than --chunk (default 256 KiB) goes by INCR
//   silent   never answers anything, not even TARGETS
//   no-data  answers TARGETS, never a request for data
//   quit     answers TARGETS, exits at the first request for data
//   stall    answers TARGETS, starts each data transfer by INCR and stops after the first chunk
//   late     answers TARGETS at once and each data request --delay ms late
//   retake   answers TARGETS, never data, and takes the clipboard again every --delay ms
//   flood    takes the clipboard --count times --delay ms apart, each time with a new window,
//            prints "flooded", then serves (the owners gone by answer nothing)
//   relay    the same, but each owner in between is a process of its own with its own connection
//            that serves until the next one takes over and then quits, as a script copying in a
//            loop runs a copying program per copy; the last owner is this process. Each owner's
//            data ends in its number (" 2", " 3", …), so that each copy is a new one
//   input    serves, and takes the clipboard anew (a new window) for each line on standard input
// With --report it prints "request" for every request it receives; with --primary it owns the
// PRIMARY selection instead. It serves until it is stopped.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t *connection;
xcb_window_t root;
xcb_atom_t clipboardAtom, targetsAtom, incrAtom, atomAtom;

xcb_atom_t intern(const std::string &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

struct Format
{
    xcb_atom_t atom;
    std::string data;
};

struct Options
{
    std::string mode = "serve";
    int delayMs = 1500;
    int count = 1000;
    size_t chunk = 256 * 1024;
    bool report = false;
    bool primary = false;
    std::vector<Format> formats;
};

// An incremental transfer under way: the requestor deletes the property for each next chunk.
struct Incremental
{
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    const std::string *data;
    size_t sent = 0;
    bool finished = false;
};

struct Pending
{
    Clock::time_point due;
    xcb_selection_request_event_t request;
};

Options options;
std::vector<Incremental> transfers;
std::vector<Pending> late;
// An owner of the relay between the first and the last: it quits when it loses the clipboard.
bool relayedOwner = false;

xcb_window_t newWindow()
{
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    return window;
}

void takeClipboard()
{
    // Each time a new owner, as another program's would be.
    xcb_set_selection_owner(connection, newWindow(), clipboardAtom, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void notify(const xcb_selection_request_event_t &request, xcb_atom_t property)
{
    xcb_selection_notify_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT,
        reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

const Format *formatFor(xcb_atom_t target)
{
    for (const Format &format : options.formats) {
        if (format.atom == target)
            return &format;
    }
    return nullptr;
}

void answerTargets(const xcb_selection_request_event_t &request)
{
    std::vector<xcb_atom_t> atoms { targetsAtom };
    for (const Format &format : options.formats)
        atoms.push_back(format.atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, atomAtom, 32,
        uint32_t(atoms.size()), atoms.data());
    notify(request, request.property);
}

void sendChunk(Incremental &transfer)
{
    const size_t length = std::min(options.chunk, transfer.data->size() - transfer.sent);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
        transfer.type, 8, uint32_t(length), transfer.data->data() + transfer.sent);
    transfer.sent += length;
    transfer.finished = length == 0;
    xcb_flush(connection);
}

void answerData(const xcb_selection_request_event_t &request)
{
    const Format *format = formatFor(request.target);
    if (!format) {
        notify(request, XCB_ATOM_NONE);
        return;
    }
    if (format->data.size() <= options.chunk && options.mode != "stall") {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
            format->atom, 8, uint32_t(format->data.size()), format->data.data());
        notify(request, request.property);
        return;
    }
    // The requestor's deletions of the property ask for the chunks.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &events);
    const auto size = uint32_t(format->data.size());
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, incrAtom, 32, 1, &size);
    transfers.push_back({ request.requestor, request.property, format->atom, &format->data });
    notify(request, request.property);
}

void onRequest(const xcb_selection_request_event_t &request)
{
    if (options.report) {
        std::printf("request\n");
        std::fflush(stdout);
    }
    const std::string &mode = options.mode;
    if (mode == "silent")
        return;
    if (request.target == targetsAtom) {
        answerTargets(request);
        return;
    }
    if (mode == "no-data" || mode == "retake")
        return;
    if (mode == "quit")
        std::exit(0);
    if (mode == "late") {
        late.push_back({ Clock::now() + std::chrono::milliseconds(options.delayMs), request });
        return;
    }
    answerData(request);
}

void onPropertyDeleted(const xcb_property_notify_event_t &event)
{
    for (Incremental &transfer : transfers) {
        if (transfer.requestor != event.window || transfer.property != event.atom || transfer.finished)
            continue;
        // A stalled transfer sends its first chunk and nothing after it.
        if (options.mode == "stall" && transfer.sent > 0)
            return;
        sendChunk(transfer);
    }
    std::erase_if(transfers, [](const Incremental &t) { return t.finished; });
}

bool parse(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--mode") {
            options.mode = value();
        } else if (arg == "--delay") {
            options.delayMs = std::atoi(value().c_str());
        } else if (arg == "--count") {
            options.count = std::atoi(value().c_str());
        } else if (arg == "--chunk") {
            options.chunk = size_t(std::atol(value().c_str()));
        } else if (arg == "--report") {
            options.report = true;
        } else if (arg == "--primary") {
            options.primary = true;
        } else {
            const size_t eq = arg.find('=');
            if (eq == std::string::npos)
                return false;
            std::string data = arg.substr(eq + 1);
            if (!data.empty() && data[0] == '@') {
                std::ifstream file(data.substr(1), std::ios::binary);
                data.assign(std::istreambuf_iterator<char>(file), {});
            }
            options.formats.push_back({ intern(arg.substr(0, eq)), std::move(data) });
        }
    }
    return !options.formats.empty();
}

// The relay's owners after the first one. Returns in each child as soon as it owns the clipboard,
// and in this process once it owns it again as the last owner.
void relay()
{
    std::signal(SIGCHLD, SIG_IGN);
    for (int taken = 1; taken < options.count - 1; ++taken) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
        int ready[2];
        if (::pipe(ready) != 0)
            break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            // Never left behind owning the clipboard when the test stops this process.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            connection = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(connection))
                std::_Exit(1);
            for (Format &format : options.formats)
                format.data += " " + std::to_string(taken + 1);
            takeClipboard();
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            const char byte = 0;
            (void)!::write(ready[1], &byte, 1);
            ::close(ready[1]);
            relayedOwner = true;
            return;
        }
        ::close(ready[1]);
        // The next owner only once this one owns the clipboard, as a script's next copy.
        char byte;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            std::free(event);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
    for (Format &format : options.formats)
        format.data += " " + std::to_string(options.count);
    takeClipboard();
    std::printf("flooded\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (!parse(argc, argv)) {
        std::fprintf(stderr,
            "usage: unruly_owner [--mode MODE] [--delay MS] [--count N] [--chunk BYTES] [--report] "
            "[--primary] FORMAT=DATA...\n");
        return 2;
    }
    clipboardAtom = options.primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : intern("CLIPBOARD");
    targetsAtom = intern("TARGETS");
    incrAtom = intern("INCR");
    atomAtom = intern("ATOM");

    takeClipboard();
    std::printf("ready\n");
    std::fflush(stdout);

    auto nextTake = Clock::now() + std::chrono::milliseconds(options.delayMs);
    int taken = 1;
    if (options.mode == "flood") {
        for (; taken < options.count; ++taken) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
            // Requests to the owners gone by are left unanswered.
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
                std::free(event);
            takeClipboard();
        }
        std::printf("flooded\n");
        std::fflush(stdout);
    }
    if (options.mode == "relay")
        relay();

    for (;;) {
        int wait = -1;
        const auto now = Clock::now();
        if (options.mode == "retake")
            wait = int(std::max<long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(nextTake - now).count()));
        for (const Pending &pending : late) {
            const long due = std::chrono::duration_cast<std::chrono::milliseconds>(pending.due - now).count();
            wait = wait < 0 ? int(std::max<long>(0, due)) : std::min(wait, int(std::max<long>(0, due)));
        }
        xcb_generic_event_t *event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                return 0;
            pollfd fds[] = { { xcb_get_file_descriptor(connection), POLLIN, 0 }, { 0, POLLIN, 0 } };
            ::poll(fds, options.mode == "input" ? 2 : 1, wait);
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char lines[256];
                if (::read(0, lines, sizeof lines) <= 0)
                    return 0;
                takeClipboard();
            }
            event = xcb_poll_for_event(connection);
        }
        if (event) {
            switch (event->response_type & 0x7f) {
            case XCB_SELECTION_REQUEST:
                onRequest(*reinterpret_cast<xcb_selection_request_event_t *>(event));
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (notify->state == XCB_PROPERTY_DELETE)
                    onPropertyDeleted(*notify);
                break;
            }
            case XCB_SELECTION_CLEAR:
                if (relayedOwner)
                    std::_Exit(0);
                // Another program took the clipboard; serve what is under way, answer nothing new.
                break;
            default:
                break;
            }
            std::free(event);
        }
        const auto after = Clock::now();
        for (const Pending &pending : late) {
            if (pending.due <= after)
                answerData(pending.request);
        }
        std::erase_if(late, [&](const Pending &p) { return p.due <= after; });
        if (options.mode == "retake" && after >= nextTake) {
            takeClipboard();
            nextTake = after + std::chrono::milliseconds(options.delayMs);
        }
    }
}
