#pragma once
// How one thread asks a loop on another to run soon. The window's repaint
// scheduler is one (a worker's result is ready: draw), and it holds another
// that ends the window system's wait; the IPC server wakes the window's loop
// after it queues a request.
//
//   class CountingWaker final : public Waker { void wake() override { ++count; } ... };
//   auto requests = start_ipc_server(waker);   // shared: the server thread may outlive a frame

namespace quillery {

class Waker {
public:
    virtual ~Waker() = default;
    // Any thread; returns at once and never fails. Several wakes before the
    // loop runs may come to one run.
    virtual void wake() = 0;
};

}  // namespace quillery
