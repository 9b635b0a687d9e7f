#pragma once
// A resampling filter: the weight of a source sample at distance x (in filter units).

class CResampleFilter {
public:
    virtual ~CResampleFilter() = default;
    virtual double Weight(double x) const = 0;
};
