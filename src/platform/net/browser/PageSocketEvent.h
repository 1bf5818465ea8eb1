#pragma once
// What the page's socket library (web/library.js, `$ZintarSocketEvent`) reports from
// zintar_socket_next(): one number for each thing that happens to a socket, the same on both sides of
// the call. tests/web/page-contract.test.mjs holds the page to these values.
namespace zt::net {

enum class PageSocketEvent : int {
    nothing = 0,  ///< the socket's queue is empty (or the socket is unknown)
    opened = 1,   ///< the connection is open
    binary = 2,   ///< a binary message; `value` is its size, read with zintar_socket_read()
    text = 3,     ///< a text message (dropped); `value` is its size
    closed = 4,   ///< the connection ended; `value` is the close status
};

}  // namespace zt::net
