#pragma once

namespace sq {

// A 2D integer coordinate: grid cells, pixel sizes, screen resolutions.
struct Vector2Int {
    int x = 0;
    int y = 0;
};

constexpr bool operator==(Vector2Int a, Vector2Int b)
{
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(Vector2Int a, Vector2Int b)
{
    return !(a == b);
}

}  // namespace sq
