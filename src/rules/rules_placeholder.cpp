// Room placeholder; removed when the room has sources.
