#pragma once
// Plain vector types shared by game and engine. Units are metres; angles in degrees.
#include <cmath>

namespace sh {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

/// Linear interpolation current + (target - current) * t, per axis.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

/// Unit quaternion of a rotation about z by `degrees`: (0, 0, sin(a/2), cos(a/2)).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat aboutZ(float degrees) {
        const double half = degrees * 3.14159265358979323846 / 360.0;
        return {0, 0, float(std::sin(half)), float(std::cos(half))};
    }
};

}  // namespace sh
