/*
 * Holds the Lua text of the directory's operations. The operation scripts use p and the helpers
 * without defining them, so they work only with prelude joined in front. publish writes what a
 * node reports; the claim scripts then read a room's hash, reach its node, and count live tickets
 * beside its members before adding one. Every change to a room, its claims and its index entry
 * happens within one script run, so the capacity check and the claim cannot be split. Times come
 * from the Redis clock, so nodes with different clocks agree on when a claim ends.
 */
#include "server/directory/DirectoryScripts.h"

namespace zt::net::scripts {

// rid puts the length first: app 'ab' with name 'c' gives '2:abc', while 'a' with 'bc' gives
// '1:abc'. claimOldest reads 16 ids at a time, and each id passed over is either removed from the
// index or counted in kept, so the loop ends: with 3 kept and 13 removed, the next batch starts at
// rank 3. A room with max 4, members 2 and one live ticket has used 3; the next claim takes the
// last place and removes the room from the index. hold skips the index when max is 1, because the
// maker's own ticket already fills the room.
const std::string_view prelude = R"lua(
local p = ARGV[1]
local function rid(app, name) return #app .. ':' .. app .. name end
local function nowMs()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
-- A node's datagram and WebSocket addresses; nil when the node is gone, '' for a WebSocket address
-- when it takes no WebSocket members (or its record is older than the 'ws' field).
local function reach(node)
  if not node then return nil end
  local a = redis.call('HMGET', p .. 'node:' .. node, 'address', 'ws')
  if not a[1] then return nil end
  return a[1], a[2] or ''
end
-- A place claimed in the oldest open, visible room of app with space: {name, node, address, ws}, or
-- false. Rooms kept in the index but passed over (on a node this member cannot reach) stay in front of
-- the next batch.
local function claimOldest(app, ticket, cttl, webSocket)
  local now = nowMs()
  local index = p .. 'open:' .. app
  local kept = 0
  while true do
    local ids = redis.call('ZRANGE', index, kept, kept + 15)
    if #ids == 0 then return false end
    for _, id in ipairs(ids) do
      local r = redis.call('HMGET', p .. 'room:' .. id, 'node', 'members', 'max', 'open', 'visible', 'name')
      local address, ws = reach(r[1])
      local listed = address and r[4] == '1' and r[5] == '1'
      if listed then
        local ck = p .. 'claims:' .. id
        redis.call('ZREMRANGEBYSCORE', ck, '-inf', now)
        local used, max = tonumber(r[2]) + redis.call('ZCARD', ck), tonumber(r[3])
        if used >= max then
          listed = false
        elseif webSocket and ws == '' then
          kept = kept + 1
        else
          redis.call('ZADD', ck, now + cttl, ticket)
          redis.call('PEXPIRE', ck, cttl)
          if used + 1 >= max then redis.call('ZREM', index, id) end
          return {r[6], r[1], address, ws}
        end
      end
      -- Gone, closed, hidden or full: out of the index until its node lists it as open again.
      if not listed then redis.call('ZREM', index, id) end
    end
  end
end
-- A place claimed in the listed room name: {name, node, address, ws}, or the refusal as text.
local function claimIn(app, name, ticket, cttl, webSocket)
  local id = rid(app, name)
  local r = redis.call('HMGET', p .. 'room:' .. id, 'node', 'members', 'max', 'open')
  local address, ws = reach(r[1])
  if not address then return 'no such room' end
  if r[4] ~= '1' then return 'the room is closed' end
  local ck = p .. 'claims:' .. id
  redis.call('ZREMRANGEBYSCORE', ck, '-inf', nowMs())
  local used, max = tonumber(r[2]) + redis.call('ZCARD', ck), tonumber(r[3])
  if used >= max then return 'the room is full' end
  if webSocket and ws == '' then return "the room's node takes no WebSocket members" end
  redis.call('ZADD', ck, nowMs() + cttl, ticket)
  redis.call('PEXPIRE', ck, cttl)
  if used + 1 >= max then redis.call('ZREM', p .. 'open:' .. app, id) end
  return {name, r[1], address, ws}
end
-- Deletes a private room's code when it still names that room.
local function dropCode(code, id)
  if not code or code == '' then return end
  local ck = p .. 'code:' .. code
  if redis.call('GET', ck) == id then redis.call('DEL', ck) end
end
-- The alive node with the fewest members (and creations just sent there) that the member reaches,
-- counted as chosen once more: node, address, ws; nil when none.
local function leastLoadedNode(webSocket)
  for _, node in ipairs(redis.call('ZRANGE', p .. 'nodes', 0, -1)) do
    local address, ws = reach(node)
    if not address then
      redis.call('ZREM', p .. 'nodes', node)
    elseif not webSocket or ws ~= '' then
      redis.call('ZINCRBY', p .. 'nodes', 1, node)
      return node, address, ws
    end
  end
  return nil
end
-- Lists a new room on node for the member who makes it there, its place claimed under ticket. It is
-- not among the node's own rooms (noderooms) until the node publishes it, so a heartbeat before that
-- does not take it away; unpublished, it expires with its claim.
local function hold(app, name, node, max, ticket, cttl)
  local id = rid(app, name)
  local rk, ck = p .. 'room:' .. id, p .. 'claims:' .. id
  local order = redis.call('INCR', p .. 'serial')
  redis.call('HSET', rk, 'app', app, 'name', name, 'node', node, 'members', 0, 'max', max,
             'open', '1', 'visible', '1', 'order', order)
  redis.call('PEXPIRE', rk, cttl)
  redis.call('DEL', ck)
  redis.call('ZADD', ck, nowMs() + cttl, ticket)
  redis.call('PEXPIRE', ck, cttl)
  if max > 1 then redis.call('ZADD', p .. 'open:' .. app, order, id) end
end
)lua";

// The three lists lie one after another from ARGV[11] in strides of 7, 2 and 3, so a wrong count
// shifts everything behind it: 2 rooms, 1 removal and 1 release use 11 to 24, 25 to 26 and 27 to
// 29. A room keeps its order and claims while its node stays the same, which lets a held room's
// ticket survive its first publication. drop deletes a room only if its hash still names this
// node. PTTL is negative just after HSET creates the node's key, so a first partial publication
// still gets a lifetime. ZADD overwrites the creations counted since the last load.
const std::string_view publish = R"lua(
local node, addr = ARGV[2], ARGV[3]
local ttl, load, full = tonumber(ARGV[4]), tonumber(ARGV[5]), ARGV[6] == '1'
local nr, nx, nl = tonumber(ARGV[7]), tonumber(ARGV[8]), tonumber(ARGV[9])
local ws = ARGV[10]
local nodeKey, mine = p .. 'node:' .. node, p .. 'noderooms:' .. node
local function drop(id)
  local rk = p .. 'room:' .. id
  local r = redis.call('HMGET', rk, 'app', 'node', 'code')
  if r[2] == node then
    redis.call('ZREM', p .. 'open:' .. r[1], id)
    redis.call('DEL', rk, p .. 'claims:' .. id)
    dropCode(r[3], id)
  end
  redis.call('SREM', mine, id)
end
local listed = {}
local codes = {}
local i = 11
for _ = 1, nr do
  local app, name, members, max = ARGV[i], ARGV[i + 1], tonumber(ARGV[i + 2]), tonumber(ARGV[i + 3])
  local open, visible, code = ARGV[i + 4], ARGV[i + 5], ARGV[i + 6]
  i = i + 7
  local id = rid(app, name)
  local rk = p .. 'room:' .. id
  local held = redis.call('HMGET', rk, 'order', 'node')
  local order = held[1]
  if not order or held[2] ~= node then
    order = redis.call('INCR', p .. 'serial')
    redis.call('DEL', p .. 'claims:' .. id)
  end
  redis.call('HSET', rk, 'app', app, 'name', name, 'node', node, 'members', members, 'max', max,
             'open', open, 'visible', visible, 'order', order, 'code', code)
  if code ~= '' then codes[id] = code end
  local index = p .. 'open:' .. app
  if open == '1' and visible == '1' and members < max then
    redis.call('ZADD', index, order, id)
  else
    redis.call('ZREM', index, id)
  end
  redis.call('SADD', mine, id)
  listed[id] = true
end
for _ = 1, nx do
  drop(rid(ARGV[i], ARGV[i + 1]))
  i = i + 2
end
for _ = 1, nl do
  redis.call('ZREM', p .. 'claims:' .. rid(ARGV[i], ARGV[i + 1]), ARGV[i + 2])
  i = i + 3
end
if full then
  for _, id in ipairs(redis.call('SMEMBERS', mine)) do
    if not listed[id] then drop(id) end
  end
end
-- A heartbeat (a full publication) renews the node and all its rooms; a change between two
-- heartbeats, the rooms it lists. A room never outlives its node: rooms are read through it.
for id, _ in pairs(listed) do redis.call('PEXPIRE', p .. 'room:' .. id, ttl) end
-- A private room's code, claimed before the room was made, lives from now on as long as the room.
for id, code in pairs(codes) do
  local ck = p .. 'code:' .. code
  local holder = redis.call('GET', ck)
  local app = redis.call('HGET', p .. 'room:' .. id, 'app')
  if not holder or holder == id or holder == '+' .. app then redis.call('SET', ck, id, 'PX', ttl) end
end
local count = redis.call('SCARD', mine)
redis.call('HSET', nodeKey, 'address', addr, 'ws', ws, 'load', load, 'rooms', count)
if full or redis.call('PTTL', nodeKey) < 0 then redis.call('PEXPIRE', nodeKey, ttl) end
if count > 0 then redis.call('PEXPIRE', mine, ttl) end
redis.call('ZADD', p .. 'nodes', load, node)
return 1
)lua";

// The false that means no room reaches the caller as a nil reply. Any carrier argument other than
// 'ws', or none, counts as datagram.
const std::string_view claimRandom = R"lua(
return claimOldest(ARGV[2], ARGV[3], tonumber(ARGV[4]), ARGV[5] == 'ws')
)lua";

// Does not look at the visible field, so a hidden room can be joined by name. The caller tells
// success from refusal by the reply's type: an array or a string.
const std::string_view claimNamed = R"lua(
return claimIn(ARGV[2], ARGV[3], ARGV[4], tonumber(ARGV[5]), ARGV[6] == 'ws')
)lua";

// Search and creation share one script, so two members who both find no space do not each open a
// room: with max 4, the first holds a room and the second's claimOldest finds it in the index. The
// fifth value is 0 for a joined room and 1 for a held one. An existing room under the new name is
// never overwritten; the reply is then nil.
const std::string_view claimRandomOrHold = R"lua(
local app, name, max, ticket, cttl = ARGV[2], ARGV[3], tonumber(ARGV[4]), ARGV[5], tonumber(ARGV[6])
local webSocket = ARGV[7] == 'ws'
local got = claimOldest(app, ticket, cttl, webSocket)
if got then return {got[1], got[2], got[3], got[4], 0} end
local node, address, ws = leastLoadedNode(webSocket)
if not node then return false end
if redis.call('EXISTS', p .. 'room:' .. rid(app, name)) == 1 then return false end
hold(app, name, node, max, ticket, cttl)
return {name, node, address, ws, 1}
)lua";

// A room counts as existing only if its node can be reached, so a hash left behind by a dead node
// does not block the name, and hold writes over it. The caller picks the node here, so its score
// in nodes is not raised. Joining returns four values, and making the room returns five.
const std::string_view holdNamed = R"lua(
local app, name, node, max, ticket = ARGV[2], ARGV[3], ARGV[4], tonumber(ARGV[5]), ARGV[6]
local cttl, webSocket, orJoin = tonumber(ARGV[7]), ARGV[8] == 'ws', ARGV[9] == '1'
if reach(redis.call('HGET', p .. 'room:' .. rid(app, name), 'node')) then
  if not orJoin then return 'a room of that name exists' end
  return claimIn(app, name, ticket, cttl, webSocket)
end
local address, ws = reach(node)
if not address then return 'the node is not listed' end
if webSocket and ws == '' then return 'the node takes no WebSocket members' end
hold(app, name, node, max, ticket, cttl)
return {name, node, address, ws, 1}
)lua";

// Being in the set is not enough, because expired tickets stay there until some claim clears them.
// With a score of 5000 the ticket holds at 4999 and is gone at 5000, the same limit at which the
// claim scripts remove it.
const std::string_view claimHeld = R"lua(
local score = redis.call('ZSCORE', p .. 'claims:' .. rid(ARGV[2], ARGV[3]), ARGV[4])
if score and tonumber(score) > nowMs() then return 1 end
return 0
)lua";

// This is a write as well as a read: the chosen node's score rises by 1, so calls in a row spread
// out. With a at 3 and b at 4, the choices are a, a, then b, since Redis orders equal scores by
// member name.
const std::string_view leastLoaded = R"lua(
local node, address, ws = leastLoadedNode(ARGV[2] == 'ws')
if not node then return false end
return {node, address, ws}
)lua";

// NX makes the test and the claim one step. A room id starts with a digit, the length of app, so
// the leading '+' cannot be mistaken for a published room.
const std::string_view claimCode = R"lua(
if redis.call('SET', p .. 'code:' .. ARGV[2], '+' .. ARGV[3], 'NX', 'PX', tonumber(ARGV[4])) then
  return 1
end
return 0
)lua";

// A code that is only claimed refuses everyone until the room's node publishes it. The app
// comparison keeps a code from opening another application's room, and it also refuses when the
// room's hash has expired, as the field is then missing.
const std::string_view claimByCode = R"lua(
local app, code = ARGV[2], ARGV[3]
local id = redis.call('GET', p .. 'code:' .. code)
if not id or string.sub(id, 1, 1) == '+' then return 'no room has that code' end
local r = redis.call('HMGET', p .. 'room:' .. id, 'app', 'name')
if r[1] ~= app or not r[2] then return 'no room has that code' end
return claimIn(app, r[2], ARGV[4], tonumber(ARGV[5]), ARGV[6] == 'ws')
)lua";

// Members of nodes do not expire on their own, so ids whose hash is gone are cleared here. The
// room total adds up what each node stored at its last publication, so held rooms not yet
// published are left out.
const std::string_view counts = R"lua(
local nodes, rooms = 0, 0
for _, node in ipairs(redis.call('ZRANGE', p .. 'nodes', 0, -1)) do
  local n = redis.call('HGET', p .. 'node:' .. node, 'rooms')
  if n then
    nodes = nodes + 1
    rooms = rooms + tonumber(n)
  else
    redis.call('ZREM', p .. 'nodes', node)
  end
end
return {nodes, rooms}
)lua";

// Rooms that now name another node are left alone, as in publish. Held rooms are not in noderooms
// and stay behind, but claims cannot reach them once the node's hash is gone, and they expire with
// their claim. A second call finds nothing to remove.
const std::string_view withdraw = R"lua(
local node = ARGV[2]
local mine = p .. 'noderooms:' .. node
for _, id in ipairs(redis.call('SMEMBERS', mine)) do
  local rk = p .. 'room:' .. id
  local r = redis.call('HMGET', rk, 'app', 'node', 'code')
  if r[2] == node then
    redis.call('ZREM', p .. 'open:' .. r[1], id)
    redis.call('DEL', rk, p .. 'claims:' .. id)
    dropCode(r[3], id)
  end
end
redis.call('DEL', mine, p .. 'node:' .. node)
redis.call('ZREM', p .. 'nodes', node)
return 1
)lua";

}  // namespace zt::net::scripts
