// The two messages a window manager sends a window that the end-to-end
// scripts need where there is no window manager: the close box
// (WM_DELETE_WINDOW) and the "is it still answering" ping (_NET_WM_PING).
//
// usage: wm_message close WINDOW
//        wm_message ping WINDOW TIMEOUT_MS
// Exit status: 0 done (ping: answered), 1 no answer in time, 2 usage or X error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

namespace {

int XErrors = 0;

int OnXError(Display*, XErrorEvent*)
{
    ++XErrors;
    return 0;
}

void SendProtocol(Display* display, Window window, Atom protocol, long data1)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = data1;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// Waits for the window's answer to the ping: the same message sent back to
// the root window.
bool AwaitPong(Display* display, Atom ping, long stamp, Window window, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.format == 32
                && static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == stamp
                && static_cast<Window>(event.xclient.data.l[2]) == window)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd { ConnectionNumber(display), POLLIN, 0 };
        poll(&fd, 1, static_cast<int>(left));
    }
}

int Usage()
{
    std::fputs("usage: wm_message close WINDOW | wm_message ping WINDOW TIMEOUT_MS\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const Window window = std::strtoul(argv[2], nullptr, 0);
    if (window == 0 || (command != "close" && command != "ping") || (command == "ping" && argc < 4))
        return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("wm_message: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(OnXError);
    int status = 0;
    if (command == "close") {
        SendProtocol(display, window, XInternAtom(display, "WM_DELETE_WINDOW", False), CurrentTime);
    } else {
        const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
        // The answer goes to whoever watches the root window's children, as a
        // window manager does; watch before asking.
        XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
        // A stamp of our own, so that only this ping's answer counts.
        const long stamp = static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF);
        SendProtocol(display, window, ping, stamp);
        status = AwaitPong(display, ping, stamp, window, std::atoi(argv[3])) ? 0 : 1;
    }
    if (XErrors > 0) {
        std::fprintf(stderr, "wm_message: no window %s\n", argv[2]);
        status = 2;
    }
    XCloseDisplay(display);
    return status;
}
