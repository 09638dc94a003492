#pragma once

#include <opencv2/core.hpp>

#include <vector>

// Small operations on masks, outlines and value lists shared by the detection stages.
namespace fenrik::sf::detail {

// An n x n 8-bit square of ones, the structuring element of the stages.
cv::Mat kernel(int n);

// Every coordinate rounded to the nearest integer, ties to even.
std::vector<cv::Point> integers(const std::vector<cv::Point2f> &points);

// 8-bit image of the size with the rounded polygon filled with 255.
cv::Mat polygonMask(cv::Size size, const std::vector<cv::Point2f> &polygon);

// |a AND b| / max(1, |a| + |b| - |a AND b|), counting non-zero pixels.
double iou(const cv::Mat &a, const cv::Mat &b);

// Linear interpolation between the neighbouring order statistics; 0 for no values. q in [0, 1].
double quantile(std::vector<double> values, double q);
// The same for float values, at half the memory to order.
double quantile(std::vector<float> values, double q);

// The rectangle's corners by single-precision angle about its centre, from the first with
// the smallest x + y: upper left, then clockwise on screen.
std::vector<cv::Point2f> orderedCorners(const cv::RotatedRect &rect);

// The 8-bit channel's values where the mask is non-zero, row by row.
std::vector<uchar> valuesUnder(const cv::Mat &channel, const cv::Mat &mask);

// The Otsu threshold of 8-bit values (0 for none).
double otsuThreshold(const std::vector<uchar> &values);

} // namespace fenrik::sf::detail
