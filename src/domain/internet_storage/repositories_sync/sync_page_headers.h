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

// A replacing upload of projects too large for one request goes in parts. The first
// part's request carries `from` = `fromNew`; the server's answer names, in `from`, the
// mark that the later parts carry: what the account held when the upload began. Every
// part is stored as it comes (the server's set grows into the device's); only the part
// whose `last` is "true" removes what was written up to the mark and not since (each
// removal a delete for the other devices), so an upload cut short leaves the server's
// set as it was, with the parts sent added, and losing nothing. One replacing upload
// runs at a time: a newer one ends it, and a later part under its mark (or under a
// mark the server did not give this device) is refused. A replacing upload without
// these headers is one request, as before.
namespace SyncReplaceHeaders {
inline constexpr char from[] = "x-Sync-Replace-From";
inline constexpr char last[] = "x-Sync-Replace-Last";
inline constexpr char fromNew[] = "new";
} // namespace SyncReplaceHeaders
