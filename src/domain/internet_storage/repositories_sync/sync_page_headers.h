#pragma once

// The acknowledgement of download pages, carried in headers beside the page requests
// (projects, works, materials). A device that sends `acknowledged` on a page request
// names the last page it has stored ("none" at the start of a download); the server
// then counts that page as delivered, serves what follows it and names the page it
// serves in the answer's `page` header. A page never acknowledged is served again, so
// a device stopped between a page's answer and its commit loses nothing. A request
// without the header is served as before: the cursor moves when the page is served.
namespace SyncPageHeaders {
inline constexpr char acknowledged[] = "x-Sync-Ack";
inline constexpr char page[] = "x-Sync-Page";
inline constexpr char nothingStored[] = "none";
} // namespace SyncPageHeaders
